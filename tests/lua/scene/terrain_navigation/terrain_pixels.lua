-- Terrains from a script drawn on the offscreen renderer without task workers: a heightmap made and
-- saved by the script, a Terrain set up from it in a scene with the quadrant surface, seen from
-- above (support.terrain_square). A flat terrain covers its square in its four colours with the
-- picked height 8 * 32768 / 65535; a step shows in the picked heights (0 left, 8 right); the
-- terrain's node moved by (1000, 0, 0) and turned about Y, the camera with it, gives the same
-- picture, also through a perspective camera; a heightmap of 100 x 100 top samples culls nothing
-- wrongly; and the step, white and lit by a shadowing light at 45 degrees, casts its shadow. Files
-- in a scratch folder of its own.
local check = require("support.assertions")
local square = require("support.terrain_square")

local size = square.size
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer:SetViewport(vx.fRect(0, 0, size, size))

square.prepare_files()
square.heightmap("flat.raw", function() return 32768 end)
square.heightmap("step.raw", function(x) return x < 128 and 0 or 65535 end)
square.heightmap("narrow.raw", function() return 65535 end, 100)

local function frame(scene) return square.frame(scene, renderer) end
local picking = vx.ScenePicking(rs)
local function build(heightmap, options)
	local scene, camera, terrain = square.scene(rs, heightmap, options)
	square.wait_until_drawable(rs, scene, terrain)
	return scene, camera, terrain
end

-- Every sample 32768: the square in its four colours, and the picked height at the centre of two
-- quadrants and next to the middle.
do
	local scene = build("flat.raw")
	square.expect_square(frame(scene), "flat")
	check.cases({ { 24, 24 }, { 40, 40 }, { 31, 32 } }, function(at)
		check.near(square.height_at(picking, scene, at[1], at[2]), 8 * 32768 / 65535, "the flat height", 0.01)
	end)
	scene:Dispose()
end

-- The left half of the samples 0 and the right half 65535: the same square, height 0 left of the
-- step and 8 right of it, on three rows.
do
	local scene = build("step.raw")
	square.expect_square(frame(scene), "step")
	for _, y in ipairs({ 20, 31, 44 }) do
		check.cases({ { 20, 0 }, { 30, 0 }, { 33, 8 }, { 44, 8 } }, function(case)
			check.near(square.height_at(picking, scene, case[1], y), case[2], "the height at " .. case[1] .. "," .. y, 0.01)
		end)
	end
	scene:Dispose()
end

-- The node moved by (1000, 0, 0) and turned 90 degrees about Y, the camera moved and turned along
-- with it: the same picture and the step where it was. A terrain culled or refined at the origin
-- would not show. A perspective camera refines: still the same quadrants at the centre and corner.
do
	local placement = vx.Matrix4.TransformationMatrix(vx.Vector3(1000, 0, 0), vx.Vector3(0, math.pi / 2, 0))
	local scene = build("step.raw", { placement = placement })
	square.expect_square(frame(scene), "moved and turned")
	check.near(square.height_at(picking, scene, 24, 31), 0, "low, moved", 0.01)
	check.near(square.height_at(picking, scene, 40, 31), 8, "high, moved", 0.01)
	scene:Dispose()
	scene = build("step.raw", { placement = placement, perspective = true })
	local seen = frame(scene)
	check.equal(square.pixel(seen, 32, 32), square.quadrant_colour(1, 1), "the perspective view's centre")
	check.equal(square.pixel(seen, 0, 0), square.quadrant_colour(-1, -1), "the perspective view's corner")
	scene:Dispose()
end

-- A heightmap of 100 x 100 samples, all at the top, refined to the finest patches: the pyramid's
-- cells each take their nearest sample, so no box is culled below the surface; the square is whole
-- and its height 8.
do
	local scene, _, terrain = build("narrow.raw", { resolution = 100 })
	terrain:SetPatchSubdivisionThreshold(1)
	terrain:SetMinPrecision(0.01)
	square.expect_square(frame(scene), "narrow")
	check.near(square.height_at(picking, scene, 24, 40), 8, "the narrow map's height", 0.01)
	scene:Dispose()
end

-- The step, white and lit, under a directional light with a shadow map falling at 45 degrees
-- towards -X: the terrain is drawn into the light's shadow pass, and the wall of the step shades the
-- 8 units of low ground before it. Lit ground beyond the shadow and on the high half is brighter
-- than the shaded strip.
do
	local scene = build("step.raw", { surface = "lit.isl" })
	local sun = vx.Node("sun")
	sun:AddComponent(vx.Transform(vx.Matrix4.TranslationMatrix(vx.Vector3(40, 40, 0)):LookAt(vx.Vector3(0, 0, 0))))
	local light = vx.Light()
	light:SetModel(vx.Light.Model_Linear)
	light:SetShadow(vx.Light.Shadow_Map)
	light:SetShadowRange(100)
	sun:AddComponent(light)
	scene:AddNode(sun)
	frame(scene)
	local seen = frame(scene)
	local shaded, lit_low, lit_high = square.pixel(seen, 30, 32)[1], square.pixel(seen, 20, 32)[1],
		square.pixel(seen, 40, 32)[1]
	check.equal({ lit_low > 100, lit_high > 100, shaded < 40 }, { true, true, true },
		"lit low " .. lit_low .. ", lit high " .. lit_high .. ", shaded " .. shaded)
	check.equal(square.pixel(seen, 4, 4), square.background, "the background beside the terrain")
	scene:Dispose()
end

picking = nil
collectgarbage()
rs:Free()
renderer:Close()
print("terrain pixels checked")
