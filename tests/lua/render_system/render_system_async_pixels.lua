-- One drawing script run through RenderSystemAsync (the renderer opened on its task worker, this
-- thread waiting only on futures) and then through RenderSystem (on this thread once the workers
-- are gone): every frame, read back from a render target of the script's, must be the same, byte
-- for byte. Tables given to the front are changed right after each call: the draws keep what the
-- tables held.
local check = require("support.assertions")

local size = 32
local T = vx.GpuTexture

-- Corners in clip space: one triangle covers the whole viewport.
local function cover() return { vx.Vector3(-1, -1, 0), vx.Vector3(3, -1, 0), vx.Vector3(-1, 3, 0) } end
local function colours(n, c)
	local t = {}
	for i = 1, n do t[i] = vx.Color(c[1], c[2], c[3], 1) end
	return t
end
-- Whatever the script does with its tables once the call has returned.
local function spoil(points, colour_table)
	for _, v in ipairs(points) do v.x = 0.5 end
	for _, c in ipairs(colour_table or {}) do c.r, c.g, c.b = 1, 0, 1 end
	points[1] = nil
end

local drawings = {
	{ name = "a green triangle", centre = { 0, 1, 0 }, draw = function(rs)
		local p, c = cover(), colours(3, { 0, 1, 0 })
		rs:DrawTriangleAutoRGB(1, p, c)
		spoil(p, c)
	end },
	{ name = "a white triangle under blue lines", draw = function(rs)
		local p = cover()
		rs:DrawTriangleAuto(1, p)
		spoil(p)
		local l, c = { vx.Vector3(-1, -0.5, 0), vx.Vector3(1, 0.5, 0), vx.Vector3(-0.5, -1, 0), vx.Vector3(0.5, 1, 0) },
			colours(4, { 0, 0, 1 })
		rs:DrawLineAutoRGB(2, l, c)
		spoil(l, c)
	end },
	{ name = "red sprites, one scaled", draw = function(rs)
		local p, c, k = { vx.Vector3(-0.5, -0.5, 0), vx.Vector3(0.5, 0.5, 0) }, colours(2, { 1, 0, 0 }), { 1, 2 }
		rs:DrawSpriteAutoRGBScaled(2, p, c, k, nil, 0.2)
		spoil(p, c)
		k[2] = 5
	end },
	{ name = "count 0 draws nothing", centre = { 0.2, 0.4, 0.6 }, draw = function(rs)
		rs:DrawTriangleAutoRGB(0, {}, {})
	end },
}

-- The frames of every drawing, read back from the colour texture of a target.
local function run(r, rs, answer)
	local texture = r:NewTexture("colour")
	local created = r:CreateTexture(texture, size, size, T.RGBA8, T.NoAA, T.IsRenderTarget + T.IsShaderResource, false)
	local target = r:NewRenderTarget()
	local made = r:CreateRenderTarget(target)
	r:SetRenderTargetColorTexture(target, texture)
	local frames = {}
	for i, drawing in ipairs(drawings) do
		r:SetRenderTarget(target)
		r:SetViewport(vx.fRect(0, 0, size, size))
		r:SetDefaultStates()
		r:EnableCulling(false)
		r:EnableDepthTest(false)
		r:SetIdentityMatrices()
		r:Clear({ 0.2, 0.4, 0.6, 1 })
		drawing.draw(rs)
		r:SetRenderTarget(nil)
		local picture = vx.Picture()
		check.equal(answer(r:CaptureTexture(texture, picture)), true, drawing.name .. ": captured")
		frames[i] = picture
	end
	check.equal({ answer(created), answer(made) }, { true, true }, "the texture and the target")
	return frames
end

local tasks = vx.GetTaskSystem()
tasks:CreateWorkers()
local renderer = vx.EglRenderer()
local renderer_front = vx.GpuRendererAsync(renderer)
check.equal(renderer_front:Open(size, size):get(), true, "opens on its worker")
local rs = vx.RenderSystem()
local front = vx.RenderSystemAsync(rs)
check.equal(front:Initialize(renderer):get(), true, "initialised on the renderer's worker")
-- The core shaders compile in tasks of their own.
tasks:WaitAllTasks()
local through_front = run(renderer_front, front, function(future) return future:get() end)
check.equal(front:GetRenderTechnique():get(), vx.RenderSystem_TechniqueForward, "answers after the frames")
front:Free():get()
renderer_front:Close():get()
front, rs, renderer_front, renderer = nil, nil, nil, nil
collectgarbage()
collectgarbage()
tasks:DeleteWorkers()
check.equal(vx.GetRenderSystem(), nil, "the first render system is gone")

renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on this thread")
rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
local direct = run(renderer, rs, function(value) return value end)
rs:Free()
renderer:Close()

check.cases(drawings, function(drawing)
	local i
	for k, d in ipairs(drawings) do if d == drawing then i = k end end
	local a, b = through_front[i], direct[i]
	check.equal({ a:GetWidth(), a:GetHeight() }, { size, size }, drawing.name .. ": size")
	local colours_seen = {}
	for y = 0, size - 1 do
		for x = 0, size - 1 do
			local p, q = a:GetPixelRGBA(x, y), b:GetPixelRGBA(x, y)
			check.equal({ p.x, p.y, p.z, p.w }, { q.x, q.y, q.z, q.w }, drawing.name .. " at " .. x .. "," .. y)
			colours_seen[p.x .. "," .. p.y .. "," .. p.z] = true
		end
	end
	if drawing.centre then
		local c = a:GetPixelRGBA(size / 2, size / 2)
		check.near({ c.x, c.y, c.z }, drawing.centre, drawing.name .. ": centre", 0.5 / 255)
	else
		local count = 0
		for _ in pairs(colours_seen) do count = count + 1 end
		check.equal(count > 1, true, drawing.name .. ": more than one colour")
	end
end)
print("RenderSystemAsync and RenderSystem draw the same pixels")
