-- The main road with task workers, made before the renderer opens so that it lives on worker 0:
-- the renderable system's frame is a task there, and this script waits only through the scene's
-- steps (the cube's geometry loads on the workers; frames run until the scene is ready). The
-- pixels are those of the frames drawn without workers; a move shows after its commit and an
-- immediate draw in one frame.
local check = require("support.assertions")

local plus = vx.GetPlus()
plus:CreateWorkers()
check.equal(plus:RenderInit(64, 64), true, "set up on worker 0")
local rs = plus:GetRenderSystem()
local front = plus:GetRendererAsync()
local cube = rs:CreateGeometry(require("support.core_cube")("unit_cube_on_workers", nil, 0.5))

local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(rs)
local cube_scene = require("support.cube_scene")
cube_scene.environment(scene)
local _, place = cube_scene.camera_and_cube(scene, cube)
cube_scene.linear_light(scene)

local frames = 0
repeat
	scene:UpdateAndCommitWaitAll()
	frames = frames + 1
until scene:IsReady() or frames == 10000
check.equal(scene:IsReady(), true, "the cube loaded")

local picture = vx.Picture()
local function frame()
	scene:UpdateAndCommitWaitAll()
	front:ShowFrame()
	check.equal(front:CaptureFramebuffer(picture):get(), true, "captured")
	return picture
end
local function near(p, x, y, want, tolerance, what)
	local c = p:GetPixelRGBA(x, y)
	local got = { c.x * 255, c.y * 255, c.z * 255, c.w * 255 }
	for i = 1, 4 do
		check.near(got[i], want[i], what .. " at " .. x .. "," .. y .. " channel " .. i, tolerance + 0.5)
	end
end
local lit, background = { 153, 204, 255, 255 }, { 0, 0, 255, 255 }

local p = frame()
near(p, 32, 32, lit, 2, "the lit cube")
for _, at in ipairs({ { 0, 0 }, { 63, 0 }, { 0, 63 }, { 63, 63 } }) do
	near(p, at[1], at[2], background, 0, "the background")
end

place:SetPosition({ 3, 0, 5 })
near(frame(), 32, 32, lit, 2, "the frame of the move")
near(frame(), 32, 32, background, 0, "moved away")

scene:GetRenderableSystem():DrawGeometry(cube, vx.Matrix4.TranslationMatrix(vx.Vector3(0, 0, 5)))
near(frame(), 32, 32, background, 0, "queued")
near(frame(), 32, 32, lit, 2, "the immediate cube")
near(frame(), 32, 32, background, 0, "one frame only")

scene:Dispose()
cube = nil
collectgarbage()
plus:RenderUninit()
plus:DeleteWorkers()
print("the scene is drawn by the workers")
