-- A generated cube turned into a render geometry and drawn at the origin each frame, seen through
-- a first-person camera steered by injected keys and a mouse drag; an orbital controller placing a
-- scene node and zoomed by the wheel. Every frame is read back from the shown picture.
local check = require("support.assertions")
local deadline = require("support.deadline")

local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
	"luaopen_input_events"))()
local plus = vx.GetPlus()
local W, H = 64, 48
check.equal(plus:RenderInit(W, H, 1, 2), true, "set up")

local cube = plus:CreateCube()
check.equal(cube:GetMaterial(0), "@core/materials/default.mat")
local geometry = plus:CreateGeometry(cube)
check.equal(geometry:GetName(), "@gen/cube_1.0000_1.0000_1.0000_@core/materials/default.mat", "named after the cube")
-- The conversion holds its own reference: the core geometry may go at once.
cube = nil
collectgarbage()
collectgarbage()
deadline.wait_until("the cube's conversion", function() return geometry:IsReady() end)

local fps = vx.FPSController(0, 0, -6)
local dt = vx.time(0.1)
local capture = vx.Picture()

-- Lit pixels of the shown frame: their count and the mean of their x.
local function lit()
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(capture):get(), true, "captured")
	local count, sum_x = 0, 0
	for y = 0, H - 1 do
		for x = 0, W - 1 do
			local c = capture:GetPixelRGBA(x, y)
			if c.x + c.y + c.z > 0 then
				count = count + 1
				sum_x = sum_x + x
			end
		end
	end
	return count, count > 0 and sum_x / count or 0
end

-- One frame through the controller's camera. Events pushed before a flip are pumped by it and seen
-- by the devices at the next flip; asking for the window waits for that flip's update.
local function frame()
	local pos, rot = fps:GetPos(), fps:GetRot()
	plus:Clear()
	plus:SetCamera3D(pos.x, pos.y, pos.z, rot.x, rot.y, rot.z)
	plus:Geometry3D(0, 0, 0, geometry)
	plus:Flip()
	plus:IsAppEnded(vx.Plus.EndOnDefaultWindowClosed)
	return lit()
end

local area, centre = frame()
check.equal(area > 20, true, "the cube is drawn (" .. area .. " pixels)")
check.near(centre, W / 2 - 0.5, "centred", 1)

-- W held: one unit forward per frame at 0.1 s, the cube growing on screen.
hook.push_key(hook.SCANCODE_W, true)
frame()
frame()
check.equal(plus:KeyDown(vx.InputDevice.KeyW), true, "W seen")
for step = 1, 4 do
	fps:Update(dt)
	check.equal(fps:GetPos().z, -6 + step, "z after frame " .. step)
	local grown = frame()
	check.equal(grown > area, true, "frame " .. step .. ": " .. grown .. " pixels after " .. area)
	area = grown
end
hook.push_key(hook.SCANCODE_W, false)
frame()
frame()
fps:Update(dt)
check.equal(fps:GetPos().z, -2, "W released")

-- Back off, then drag 100 pixels right with the left button: the yaw turns by 0.5 rad whatever
-- dt is, and the cube slides sideways.
fps:SetPos({ 0, 0, -6 })
fps:SetSmoothFactor(0, 1)
local before
area, before = frame()
hook.push_motion(10, 24)
hook.push_button(1, true)
frame()
frame()
hook.push_motion(110, 24)
frame()
frame()
fps:Update(vx.time(3))
check.near(fps:GetRot(), { x = 0, y = 0.5, z = 0 }, "turned", 1e-6)
check.equal(fps:GetPos().z, -6, "the position factor 0 kept it")
local _, after = frame()
check.equal(math.abs(after - before) > 5, true, "the cube moved sideways: " .. before .. " to " .. after)
hook.push_button(1, false)
frame()
frame()

-- An orbital controller on a scene node: behind the origin at 10, then one wheel notch away
-- from the user at dt 0.1 s divides the distance by 3.
local orbit = vx.OrbitalController()
local node = vx.Node("camera")
node:AddComponent(vx.Transform())
orbit:ApplyToNode(node)
check.near(node:GetTransform():GetPosition(), { x = 0, y = 0, z = -10 }, "orbit at rest", 1e-5)
hook.push_wheel(1)
frame()
frame()
orbit:UpdateAndApplyToNode(node, dt)
check.near(node:GetTransform():GetPosition(), { x = 0, y = 0, z = -10 / 3 }, "zoomed in", 1e-4)
frame()
orbit:UpdateAndApplyToNode(node, dt)
check.near(node:GetTransform():GetPosition(), { x = 0, y = 0, z = -10 / 3 }, "the notch is spent", 1e-4)

geometry = nil
collectgarbage()
plus:RenderUninit()
print("a camera steered by keys")
