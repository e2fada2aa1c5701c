-- A lit 3D scene: a ground plane and a cube that falls onto it under the physics plug-in
-- (Bullet), a spot of sunlight that casts shadows, a sky colour and ambient light, and a
-- first-person camera: W/A/S/D or the arrow keys move, the left mouse button held turns, left
-- Shift runs. Escape or closing the window ends it.
--
--   tools/run examples/scene3d.lua                 runs until Escape
--   tools/run examples/scene3d.lua 120 last.png    120 frames, then saves the last one as last.png
--
-- Shows: NewScene with physics, AddCamera, AddLight, AddEnvironment, AddPhysicPlane and
-- AddPhysicCube, UpdateScene with the frame clock, and FPSController driving the camera node.

local frames = tonumber(sys.argv[1])
local capture_path = sys.argv[2]

vx.LoadPlugins() -- the physics plug-in "PhysicsBullet" (and the picture codec, to save a frame)
local plus = vx.GetPlus()
assert(plus:RenderInit(640, 360), "no renderer could be opened")

local scene = plus:NewScene() -- with physics when its plug-in is loaded
plus:AddEnvironment(scene, vx.Color(0.4, 0.6, 0.9, 1), vx.Color(0.25, 0.25, 0.25, 1))

-- The camera, 3 units up and 10 back, looking along +z. A scene without a camera warns at every
-- update.
local camera = plus:AddCamera(scene)
local controller = vx.FPSController(0, 3, -10)

-- A linear light (like the sun) turned down by 45 degrees. Shadows need a range above 0: it is the
-- distance the shadow map covers.
plus:AddLight(scene, vx.Matrix4.RotationMatrix(vx.Vector3(math.rad(45), math.rad(30), 0)), vx.Light_Model_Linear,
	50, true, vx.Color(1, 0.95, 0.85, 1))

-- The ground: a plane with its top face at y = 0, its body made static so that gravity leaves it
-- where it is (a body of mass 0 is not static by itself). The cube: 1 kg, 6 units up.
local _, ground = plus:AddPhysicPlane(scene)
if ground then ground:SetType(vx.RigidBodyStatic) end -- nil without the physics plug-in
local cube = plus:AddPhysicCube(scene, vx.Matrix4.TranslationMatrix(vx.Vector3(0, 6, 0)))

local frame = 0
plus:ResetClock()
while not plus:IsAppEnded() do
	local dt = plus:UpdateClock()
	controller:UpdateAndApplyToNode(camera, dt)
	plus:UpdateScene(scene, dt)
	plus:Flip()
	frame = frame + 1
	if frames and frame >= frames then break end
end

if capture_path then
	local picture = vx.Picture()
	plus:GetRendererAsync():CaptureFramebuffer(picture):get()
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/")
	vx.SavePicture(picture, "@cwd/" .. capture_path, "STB")
end
local height = cube:GetTransform():GetWorld():GetTranslation().y
print(string.format("frames: %d, cube at height %.2f", frame, height))
plus:RenderUninit()
