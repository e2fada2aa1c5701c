-- Fronts collected while their calls wait on the rendering worker: the calls hold the render
-- system, which goes with the last of them; then a front left to the end of the run with calls
-- still queued, which shut-down sees through (the sanitizers report any use of what was freed).
local check = require("support.assertions")

vx.GetTaskSystem():CreateWorkers()
local renderer = vx.EglRenderer()
local renderer_front = vx.GpuRendererAsync(renderer)
check.equal(renderer_front:Open(16, 16):get(), true, "opens on its worker")

local function queue_draws(front)
	local p = { vx.Vector3(-1, -1, 0), vx.Vector3(3, -1, 0), vx.Vector3(-1, 3, 0) }
	for _ = 1, 300 do
		front:DrawTriangleAuto(1, p)
		front:SetView(vx.Matrix4(), vx.Matrix44())
		front:SetShaderEngineValues()
	end
end

local rs = vx.RenderSystem()
local front = vx.RenderSystemAsync(rs)
check.equal(front:Initialize(renderer):get(), true)
queue_draws(front)
local technique = front:GetRenderTechnique()
-- Free queued and its future dropped, then every script reference to the front and the render
-- system collected while the calls wait.
front:Free()
front, rs = nil, nil
collectgarbage()
collectgarbage()
check.equal(technique:get(), vx.RenderSystem_TechniqueForward, "the calls ran")
for _ = 1, 1000 do
	if vx.GetRenderSystem() == nil then break end
	renderer_front:GetViewport():get()
end
check.equal(vx.GetRenderSystem(), nil, "deleted after its last queued call")

-- Left to the end of the run with calls queued.
kept_system = vx.RenderSystem()
kept_front = vx.RenderSystemAsync(kept_system)
check.equal(kept_front:Initialize(renderer):get(), true)
queue_draws(kept_front)
kept_renderer_front = renderer_front
print("a front is left, with its calls queued, to the end of the run")
