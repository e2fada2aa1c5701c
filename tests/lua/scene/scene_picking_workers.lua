-- Picking with task workers: the renderer opened on its worker, the frame and the picking pass
-- drawn there, this thread waiting only on futures; the answers are those of the run without
-- workers. Then the picking object collected while its pass waits behind a queue of draws: the
-- collection waits for the pass, which completes its future (the sanitizers report any use of
-- what was freed); then one left to the end of the run with its pass queued. Runs in a scratch
-- folder of its own.
local check = require("support.assertions")

local size = 64
vx.GetTaskSystem():CreateWorkers()
local renderer = vx.EglRenderer()
local renderer_front = vx.GpuRendererAsync(renderer)
check.equal(renderer_front:Open(size, size):get(), true, "opens on its worker")
local rs = vx.RenderSystem()
local front = vx.RenderSystemAsync(rs)
check.equal(front:Initialize(renderer):get(), true)
front:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer_front:SetViewport(vx.fRect(0, 0, size, size))

local scene, left, right = require("support.picking_cubes")(rs)
scene:UpdateAndCommitWaitAll()

local picking = vx.ScenePicking(rs)
check.equal(picking:Prepare(scene, true, true):get(), true)
-- The cubes' centres, as the run without workers finds them.
check.cases({
	{ name = "left", args = { 16, 32 }, nodes = { left } },
	{ name = "right", args = { 47, 32 }, nodes = { right } },
	{ name = "whole", args = { vx.iRect(0, 0, size - 1, size - 1) }, nodes = { left, right } },
	{ name = "corner", args = { 0, 0 }, nodes = {} },
}, function(case)
	local ok, nodes = picking:Pick(scene, unpack(case.args))
	check.equal(ok, true)
	check.equal(#nodes, #case.nodes, "count")
	for i, node in ipairs(case.nodes) do
		check.equal(nodes[i], node, "node " .. i)
	end
end)
local found, world = picking:PickWorld(scene, 49.5, 31.5)
check.equal(found, true)
check.near(world.z, 4.5, "the right cube's front face", 0.001)

-- Collected with its pass queued behind draws on the renderer's worker.
local p = { vx.Vector3(-1, -1, 0), vx.Vector3(3, -1, 0), vx.Vector3(-1, 3, 0) }
for _ = 1, 300 do
	front:DrawTriangleAuto(1, p)
end
local pass = picking:Prepare(scene, true, true)
picking = nil
collectgarbage()
collectgarbage()
check.equal(pass:is_ready(), true, "the collection waited for the pass")
check.equal(pass:get(), true)

-- Left to the end of the run with its pass queued; the renderer closes behind it, and the run's
-- end collects it after.
for _ = 1, 300 do
	front:DrawTriangleAuto(1, p)
end
kept_picking = vx.ScenePicking(rs)
kept_pass = kept_picking:Prepare(scene, true, true)
front:Free()
renderer_front:Close()
print("a picking object is left, with its pass queued, to the end of the run")
