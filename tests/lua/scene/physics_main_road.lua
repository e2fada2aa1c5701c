-- Physics from a script with the Bullet plug-in beside the program: a box falls on the ground and
-- rests, a ray hits the ground, a pendulum hangs on a spherical joint, and the same scene saved to
-- JSON and NBIN before its first frame writes only what differs from the registered defaults,
-- loads into a fresh scene and moves the same, frame for frame. A second run of the program
-- without the plug-in gets nil from every factory and loads the documents without their physics.
-- Runs in a scratch folder of its own.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local frame = vx.time_from_us(15625)
local factories = { "MakePhysicSystem", "MakeRigidBody", "MakeBoxCollision", "MakeCapsuleCollision",
	"MakeSphereCollision", "MakeConvexCollision", "MakeMeshCollision", "MakeSphericalJoint", "MakeD6Joint" }

-- Whether the current scope holds the key, whatever its type.
local reads = { "ReadBool", "ReadFloat", "ReadInt", "ReadUnsignedInt", "ReadUnsignedByte", "ReadByte", "ReadShort",
	"ReadUnsignedShort" }
local function has(reader, key)
	for _, read in ipairs(reads) do
		if (reader[read](reader, key)) then return true end
	end
	if reader:EnterScope(key) then
		reader:ExitScope()
		return true
	end
	return false
end

-- Opens a saved scene document and enters the components of the named node; nil when absent.
local function open(path)
	if path:match("%.json$") then
		local reader = vx.JSONDocumentReader()
		check.equal(reader:Load(path), true, path)
		return reader
	end
	local loaded, blob = vx.StdFileDriver(sys.cwd, true):FileLoad((path:gsub("^@scratch/", "")))
	check.equal(loaded, true, path)
	local reader = vx.BinaryDocumentReader()
	check.equal(reader:Load(blob), true, path)
	return reader
end
local function components_of(reader, name)
	check.equal(reader:EnterScopeMultiple("Scene/Nodes"), true, "the nodes")
	if reader:EnterFirstChild() then
		repeat
			local ok, node_name = reader:ReadString("Name")
			if ok and node_name == name then
				check.equal(reader:EnterScope("Components"), true, name .. " has components")
				return true
			end
		until not reader:EnterSibling()
	end
	return false
end

if sys.argv[1] == "without-plugin" then
	-- The second run: no plug-in was loaded.
	for _, make in ipairs(factories) do check.equal(vx[make](), nil, make) end
	for _, path in ipairs({ "@scratch/physics.json", "@scratch/physics.bin" }) do
		local scene = vx.Scene()
		scene:AddSystem(vx.TransformSystem())
		check.equal(scene:GetPhysicSystem(), nil, "no physic system")
		local load = vx.SceneLoadContext(nil)
		check.equal(scene:Load(path, load), true, path)
		scene:UpdateAndCommitWaitAll(frame)
		local names = {}
		for _, node in ipairs(scene:GetNodes()) do
			names[#names + 1] = node:GetName()
			check.equal(node:GetComponent("Dynamics"), nil, path .. " " .. node:GetName() .. " body")
			check.equal(node:GetComponent("Collision"), nil, path .. " " .. node:GetName() .. " shape")
			check.equal(node:GetComponent("Joint"), nil, path .. " " .. node:GetName() .. " joint")
			check.equal(swig_type(node:GetComponent("Transform")), "vx::core::Transform *", path .. " transform")
		end
		check.equal(names, { "camera", "ground", "box", "factory box", "new body", "anchor", "ball", "d6 both", "d6 max" },
			path)
		scene:Dispose()
	end
	os.exit(0)
end

check.equal(vx.MakeRigidBody(), nil, "no plug-in yet")
vx.LoadPlugins()

-- The scene: a transform system, a physic system, the ground, a unit box three units up, the same
-- box made through the component factory, a body left as made, a
-- pendulum hanging on a spherical joint from a static anchor, and two six-axis joints.
local function add(scene, name, position, ...)
	local node = vx.Node(name)
	node:AddComponent(vx.Transform(position))
	for _, component in ipairs({ ... }) do node:AddComponent(component) end
	scene:AddNode(node)
	return node
end
local function new_scene()
	local scene = vx.Scene()
	scene:AddSystem(vx.TransformSystem())
	local physics = vx.MakePhysicSystem()
	check.equal(swig_type(physics), "vx::core::IPhysicSystem *")
	scene:AddSystem(physics)
	-- A camera keeps the commits quiet.
	scene:SetCurrentCamera(add(scene, "camera", { 0, 2, -10 }, vx.Camera()))
	physics:SetTimestep(0.015625)
	physics:SetGravity({ 0, -9.81, 0 })
	return scene, physics
end
local scene, physics = new_scene()
check.equal(scene:GetPhysicSystem(), physics, "the scene's physic system")

local ground_body, ground_shape = vx.MakeRigidBody(), vx.MakeBoxCollision()
ground_body:SetType(vx.RigidBodyStatic)
ground_shape:SetDimensions({ 20, 1, 20 })
ground_shape:SetMatrix(vx.Matrix4.TranslationMatrix(vx.Vector3(0, -0.5, 0)))
local ground = add(scene, "ground", { 0, 0, 0 }, ground_body, ground_shape)
local box_body, box_shape = vx.MakeRigidBody(), vx.MakeBoxCollision()
check.equal(swig_type(box_shape), "vx::core::BoxCollision *")
box_shape:SetDimensions(vx.Vector3(1, 1, 1))
local box = add(scene, "box", { 0, 3, 0 }, box_body, box_shape)
local factory = vx.GetComponentFactory()
local made_shape = factory:Make("vx::core::BoxCollision")
check.equal(swig_type(made_shape), "vx::core::BoxCollision *", "the factory gives the most derived class")
check.equal(swig_type(factory:Make("vx::core::RigidBody")), "vx::core::RigidBody *")
local factory_box = add(scene, "factory box", { 5, 3, 0 }, factory:Make("vx::core::RigidBody"), made_shape)
-- A new body answers the restitution 0.5, where the registered default is 0.
local new_body = vx.MakeRigidBody()
check.equal(new_body:GetRestitution(), 0.5)
add(scene, "new body", { 0, 50, 40 }, new_body)
local anchor_body = vx.MakeRigidBody()
anchor_body:SetType(vx.RigidBodyStatic)
local anchor = add(scene, "anchor", { -10, 5, 0 }, anchor_body)
local ball_shape, joint = vx.MakeSphereCollision(), vx.MakeSphericalJoint()
ball_shape:SetRadius(0.25)
joint:SetPivot({ -2, 0, 0 })
joint:SetOtherBody(anchor)
check.equal(joint:GetOtherBody(), anchor)
local ball = add(scene, "ball", { -8, 5, 0 }, vx.MakeRigidBody(), ball_shape, joint)
local both, max_only = vx.MakeD6Joint(), vx.MakeD6Joint()
both:SetYAxisLimit(vx.JointLimit(-0.5, 0.5))
max_only:SetYAxisLimit(vx.JointLimit(0, 1))
add(scene, "d6 both", { 10, 5, 10 }, both)
add(scene, "d6 max", { 12, 5, 10 }, max_only)
scene:Commit()
scene:WaitCommit()

-- Saved before the first frame, in both forms.
local save = vx.SceneSaveContext(nil)
for _, path in ipairs({ "@scratch/physics.json", "@scratch/physics.bin" }) do
	check.equal(scene:Save(path, save), true, path)
	-- The keys found in the scope of a component type (a base class's fields sit in a scope of
	-- their own, named by the base type, written only when one of them is).
	local function keys(name, scopes, wanted)
		local reader = open(path)
		check.equal(components_of(reader, name), true, path .. " " .. name)
		check.equal(reader:EnterScopeMultiple(scopes), true, path .. " " .. name .. " " .. scopes)
		local found = {}
		for key in pairs(wanted) do found[key] = has(reader, key) end
		check.equal(found, wanted, path .. " " .. name .. " " .. scopes)
		return reader
	end
	local reader = keys("new body", "vx::core::RigidBody", { IsSleeping = false, StaticFriction = false,
		DynamicFriction = false, Restitution = true, LinearDamping = false, AngularDamping = false,
		CollisionLayer = false, ["vx::core::Component"] = false })
	check.equal({ reader:ReadFloat("Restitution") }, { true, 0.5 }, path .. " restitution")
	keys("box", "vx::core::BoxCollision", { Dimensions = true, ["vx::core::Collision"] = false })
	keys("ground", "vx::core::BoxCollision/vx::core::Collision", { Matrix = true, Mass = false })
	keys("ball", "vx::core::SphereCollision", { Radius = true, ["vx::core::Collision"] = false })
	keys("d6 both", "vx::core::D6Joint", { AxisLock = false, XAxisLimit = false, YAxisLimit = true, ZAxisLimit = false,
		RotXAxisLimit = false, RotYAxisLimit = false, RotZAxisLimit = false })
	reader = keys("d6 both", "vx::core::D6Joint/YAxisLimit", { Min = true, Max = true })
	check.equal({ reader:ReadFloat("Min") }, { true, -0.5 }, path .. " both members")
	check.equal({ reader:ReadFloat("Max") }, { true, 0.5 }, path .. " both members")
	reader = keys("d6 max", "vx::core::D6Joint/YAxisLimit", { Min = false, Max = true })
	check.equal({ reader:ReadFloat("Max") }, { true, 1 }, path .. " Max only")
	-- Without another body the joint still writes the key, naming no node.
	reader = keys("d6 max", "vx::core::D6Joint/vx::core::Joint", { Pivot = false, OtherBody = true, OtherPivot = false })
	check.equal({ reader:ReadUnsignedInt("OtherBody") }, { true, 0 }, path .. " no other body")
	reader = keys("ball", "vx::core::SphericalJoint/vx::core::Joint", { Pivot = true, OtherBody = true,
		OtherPivot = false })
	check.equal({ reader:ReadUnsignedInt("OtherBody") }, { true, anchor:GetUid() }, path .. " the anchor's uid")
end

-- The first run: the box falls and rests on the ground, the pendulum keeps its length.
local heights, lowest = {}, 5
for i = 1, 200 do
	scene:UpdateAndCommitWaitAll(frame)
	heights[i] = box:GetTransform():GetWorld():GetTranslation().y
	local at = ball:GetTransform():GetWorld():GetTranslation()
	check.near((at - vx.Vector3(-10, 5, 0)):Len(), 2, "the pendulum's length", 0.02)
	lowest = math.min(lowest, at.y)
end
check.near(heights[200], 0.5, "the box rests on the ground", 0.01)
check.near(factory_box:GetTransform():GetWorld():GetTranslation().y, 0.5, "the factory's box too", 0.01)
check.equal(lowest < 3.2, true, "the pendulum swung down")

check.equal(physics:HasCollided(box), true, "the box touched")
check.equal(physics:HasCollided(box, ground), true)
local pairs_of_box = physics:GetCollisionPairs(box)
check.equal(#pairs_of_box, 1, "one pair for the box")
local pair = pairs_of_box[1]
check.equal(swig_type(pair), "vx::core::CollisionPair *")
local other = pair:GetNodeA() == box and pair:GetNodeB() or pair:GetNodeA()
check.equal(other, ground, "the ground is the other node")
check.equal(pair:GetContactCount() >= 1 and pair:GetContactCount() <= 4, true, "one to four contacts")
for i = 0, pair:GetContactCount() - 1 do
	check.near(pair:GetContactNormal(i):Len(), 1, "a unit normal", 1e-4)
	check.near(pair:GetContactPosition(i).y, 0, "on the ground", 0.01)
end
check.equal({ pair:GetContactNormal(7).x, pair:GetContactNormal(7).y, pair:GetContactNormal(7).z }, { 0, 0, 0 })
check.equal(pair:GetContactPosition(2 ^ 40):Len(), 0, "far past the count")
check.raises_exactly("number must not be negative", pair.GetContactNormal, pair, -1)
local all = physics:GetCollisionPairs()
check.equal(#all >= 2, true, "both boxes rest on the ground")

-- Rays: down from above the ground's empty corner hits it; excluding layer 0 misses it.
local hit, trace = physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 })
check.equal(hit, true, "the ray hits")
check.equal(trace:GetNode(), ground, "the ground's node")
check.near({ x = trace:GetPosition().x, y = trace:GetPosition().y, z = trace:GetPosition().z }, { x = 8, y = 0, z = 8 },
	"where", 1e-4)
check.near(trace:GetNormal().y, 1, "the ground's normal", 1e-4)
hit, trace = physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 }, 0xFE)
check.equal(hit, false, "layer 0 left out of the mask")
check.equal(trace:GetNode(), nil, "no node on a miss")
check.equal({ trace:GetPosition().x, trace:GetPosition().y, trace:GetPosition().z }, { 0, 0, 0 }, "a zero trace")
check.equal((physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 }, 0x100)), false, "only the low 8 bits: 256 is no layer")
check.equal((physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 }, -1)), true, "-1 keeps every layer")
check.equal((physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 }, 255, 5)), false, "too short to reach")
check.equal((physics:Raycast({ 8, 10, 8 }, { 0, -1, 0 }, 255, 20)), true, "long enough")

-- Loaded into a fresh scene with a fresh system, the documents move the same, frame for frame,
-- and the joint links the loaded copies.
for _, path in ipairs({ "@scratch/physics.json", "@scratch/physics.bin" }) do
	local loaded, loaded_physics = new_scene()
	check.equal(loaded:Load(path, vx.SceneLoadContext(nil)), true, path)
	loaded:Commit()
	loaded:WaitCommit()
	local copy = loaded:GetNode("box")
	local copy_ball, copy_anchor = loaded:GetNode("ball"), loaded:GetNode("anchor")
	check.equal(copy_anchor ~= anchor, true)
	local copy_joint = copy_ball:GetComponent("Joint")
	check.equal(swig_type(copy_joint), "vx::core::SphericalJoint *", path)
	check.equal(copy_joint:GetOtherBody(), copy_anchor, path .. " the joint links the loaded anchor")
	check.equal(swig_type(copy:GetComponent("Dynamics")), "vx::core::RigidBody *", path)
	check.equal(copy:GetComponent("Dynamics"):GetIsSleeping(), false, path .. " awake, as the system's default")
	local d6 = loaded:GetNode("d6 max"):GetComponent("Joint")
	check.equal({ d6:GetYAxisLimit().min, d6:GetYAxisLimit().max }, { 0, 1 }, path)
	check.equal(loaded:GetNode("new body"):GetComponent("Dynamics"):GetRestitution(), 0.5, path)
	for i = 1, 200 do
		loaded:UpdateAndCommitWaitAll(frame)
		check.near(copy:GetTransform():GetWorld():GetTranslation().y, heights[i], path .. " frame " .. i, 1e-5)
	end
	local at = copy_ball:GetTransform():GetWorld():GetTranslation()
	check.near((at - vx.Vector3(-10, 5, 0)):Len(), 2, path .. " the loaded pendulum hangs", 0.02)
	check.equal(loaded_physics:HasCollided(copy), true, path)
	loaded:Dispose()
end
scene:Dispose()

-- The second run, without the plug-in.
local program = io.popen("readlink /proc/$PPID/exe"):read("*l")
check.equal(os.execute(string.format("%q %q without-plugin", program, (debug.getinfo(1, "S").source:gsub("^@", "")))), 0,
	"the run without the plug-in")
