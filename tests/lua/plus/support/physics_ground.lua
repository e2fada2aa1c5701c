-- The ground AddPhysicPlane makes is a body of mass 0 and holds still: a cube, a sphere and a stack
-- of two cubes dropped on it come to rest on its top face (the plane y = 0) within a centimetre,
-- and the ground stays where it was put. With task workers made before RenderInit, or without.
local check = require("support.assertions")

local function at(x, y, z) return vx.Matrix4.TranslationMatrix(vx.Vector3(x, y, z)) end
local function height(node) return node:GetTransform():GetWorld():GetTranslation().y end

return function(workers)
	local plus = vx.GetPlus()
	if workers then
		plus:CreateWorkers()
	end
	check.equal(plus:RenderInit(64, 48), true, "the renderer opens")
	vx.LoadPlugins()
	local scene = plus:NewScene(true, false)
	assert(scene:GetPhysicSystem(), "the physics system")
	local ground, ground_body = plus:AddPhysicPlane(scene)
	local cube = plus:AddPhysicCube(scene, at(0, 3, 0))
	local sphere = plus:AddPhysicSphere(scene, at(5, 3, 0))
	local lower = plus:AddPhysicCube(scene, at(-5, 2, 0))
	local upper = plus:AddPhysicCube(scene, at(-5, 4, 0))
	for _ = 1, 5 * 64 do
		plus:UpdateScene(scene, vx.time_from_us(15625))
	end
	check.equal(ground_body:GetType(), vx.RigidBodyDynamic, "the ground is still a dynamic body")
	check.near(height(ground), 0, "the ground stays", 1e-6)
	check.near(height(cube), 0.5, "the cube rests on the ground", 0.01)
	check.near(height(sphere), 0.5, "the sphere rests on the ground", 0.01)
	check.near(height(lower), 0.5, "the stack's lower cube", 0.01)
	check.near(height(upper), 1.5, "the stack's upper cube", 0.01)
end
