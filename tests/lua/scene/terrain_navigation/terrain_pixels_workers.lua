-- Terrains from a script drawn with task workers, the renderer opened on worker 0 and this thread
-- waiting only on futures and the scene's steps: the flat terrain of support.terrain_square covers
-- its square with the picked height 8 * 32768 / 65535, as without workers. Then detail changes: a
-- perspective camera 5 above the -Z edge looking across a gentle ramp at 30 degrees down, with
-- patch threshold 8, leaves no background below the far edge (border strips close every edge
-- between levels), with workers and again on this thread once they are gone, where the pixels are
-- the same bytes; with max recursion 0 (one patch) too. Files in a scratch folder of its own.
local check = require("support.assertions")
local square = require("support.terrain_square")

local size = square.size
square.prepare_files()
square.heightmap("flat.raw", function() return 32768 end)
square.heightmap("ramp.raw", function(x, z) return x * 40 + (z % 16) * 600 end)
local across_the_ramp = vx.Matrix4.TransformationMatrix(vx.Vector3(0, 5, -30), vx.Vector3(math.pi / 6, 0, 0))

-- The background pixels in the rows below the far edge's horizon.
local function uncovered(picture)
	local background = 0
	for y = 0, 39 do
		for x = 0, size - 1 do
			if square.same(square.pixel(picture, x, y), square.background) then background = background + 1 end
		end
	end
	return background
end

-- The ramp seen across, refined with threshold 8, drawn twice (the settings apply at the first
-- frame's commit); answers the scene, its terrain and the second frame.
local function ramp_scene(rs, frame)
	local scene, _, terrain = square.scene(rs, "ramp.raw", { perspective = true, view = across_the_ramp })
	square.wait_until_drawable(rs, scene, terrain)
	terrain:SetPatchSubdivisionThreshold(8)
	terrain:SetMinPrecision(0.01)
	frame(scene)
	return scene, terrain, frame(scene)
end

-- With workers.
local tasks = vx.GetTaskSystem()
tasks:CreateWorkers()
local renderer = vx.EglRenderer()
local renderer_front = vx.GpuRendererAsync(renderer)
check.equal(renderer_front:Open(size, size):get(), true, "opens on its worker")
local rs = vx.RenderSystem()
local front = vx.RenderSystemAsync(rs)
check.equal(front:Initialize(renderer):get(), true, "initialised on the renderer's worker")
front:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer_front:SetViewport(vx.fRect(0, 0, size, size))

local function frame_on_workers(scene)
	return square.frame(scene, renderer_front, function(future) return future:get() end)
end

do
	local scene, _, terrain = square.scene(rs, "flat.raw")
	square.wait_until_drawable(rs, scene, terrain)
	-- The patch meshes are made by tasks queued after the texture's.
	tasks:WaitAllTasks()
	square.expect_square(frame_on_workers(scene), "flat, with workers")
	local picking = vx.ScenePicking(rs)
	check.cases({ { 24, 24 }, { 40, 40 }, { 31, 32 } }, function(at)
		check.near(square.height_at(picking, scene, at[1], at[2]), 8 * 32768 / 65535, "the flat height", 0.01)
	end)
	picking = nil
	scene:Dispose()
end

local on_workers
do
	local scene, _, seen = ramp_scene(rs, frame_on_workers)
	check.equal(uncovered(seen), 0, "no background below the far edge, with workers")
	on_workers = seen
	scene:Dispose()
end

front:Free():get()
renderer_front:Close():get()
front, rs, renderer_front, renderer = nil, nil, nil, nil
collectgarbage()
collectgarbage()
tasks:DeleteWorkers()

-- On this thread, once the workers are gone: the same bytes.
renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on this thread")
rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer:SetViewport(vx.fRect(0, 0, size, size))
local function frame_inline(scene) return square.frame(scene, renderer) end

do
	local scene, terrain, seen = ramp_scene(rs, frame_inline)
	check.equal(uncovered(seen), 0, "no background below the far edge, without workers")
	for y = 0, size - 1, 7 do
		for x = 0, size - 1, 7 do
			check.equal(square.pixel(seen, x, y), square.pixel(on_workers, x, y), "the same pixel at " .. x .. "," .. y)
		end
	end
	terrain:SetMaxRecursion(0)
	frame_inline(scene)
	check.equal(uncovered(frame_inline(scene)), 0, "no background with one patch")
	scene:Dispose()
end

rs:Free()
renderer:Close()
print("terrain pixels with workers checked")
