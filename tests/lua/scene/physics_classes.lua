-- The physics classes one by one, with the Bullet plug-in beside the program: what each factory
-- makes, the values that bodies, shapes and joints keep outside a system, the physic system's
-- settings and layer table, the records, and the binding's errors for wrong arguments.
local check = require("support.assertions")

local function xyz(v) return { v.x, v.y, v.z } end

-- Before the plug-in: every factory answers nil, and a scene has no physic system.
check.equal(vx.MakePhysicSystem(), nil)
check.equal(vx.MakeRigidBody(), nil)
check.equal(vx.GetComponentFactory():Make("vx::core::RigidBody"), nil)
local bare = vx.Scene()
bare:AddSystem(vx.TransformSystem())
check.equal(bare:GetPhysicSystem(), nil, "a scene without a physic system")
bare:Dispose()
vx.LoadPlugins()

check.equal({ vx.RigidBodyDynamic, vx.RigidBodyKinematic, vx.RigidBodyStatic }, { 0, 1, 2 })

-- Each factory, and the component factory by registered type, give the most derived class, which
-- also answers its bases' methods.
local factory = vx.GetComponentFactory()
check.cases({
	{ name = "MakeRigidBody", class = "RigidBody", base = "Component" },
	{ name = "MakeBoxCollision", class = "BoxCollision", base = "Collision" },
	{ name = "MakeCapsuleCollision", class = "CapsuleCollision", base = "Collision" },
	{ name = "MakeSphereCollision", class = "SphereCollision", base = "Collision" },
	{ name = "MakeConvexCollision", class = "ConvexCollision", base = "Collision" },
	{ name = "MakeMeshCollision", class = "MeshCollision", base = "Collision" },
	{ name = "MakeSphericalJoint", class = "SphericalJoint", base = "Joint" },
	{ name = "MakeD6Joint", class = "D6Joint", base = "Joint" },
}, function(case)
	local made = vx[case.name]()
	check.equal(swig_type(made), "vx::core::" .. case.class .. " *")
	check.equal(swig_type(factory:Make("vx::core::" .. case.class)), "vx::core::" .. case.class .. " *")
	if case.base == "Collision" then check.equal(made:GetMass(), 1) end
	if case.base == "Joint" then check.equal(xyz(made:GetPivot()), { 0, 0, 0 }) end
	check.equal(made:GetEnabled(), true)
end)
local system = vx.MakePhysicSystem()
check.equal(swig_type(system), "vx::core::IPhysicSystem *")
check.contains(system:GetImplementationName(), "Bullet")

-- A body outside a system keeps what it is given; masks and layers keep their low 8 bits.
local body = vx.MakeRigidBody()
check.equal(body:GetIsSleeping(), true, "unset reads as sleeping")
check.cases({
	{ name = "IsSleeping", value = false },
	{ name = "AngularVelocity", value = { 1, 2, 3 }, expected = { 1, 2, 3 } },
	{ name = "LinearVelocity", value = vx.Vector3(-1, 0, 4), expected = { -1, 0, 4 } },
	{ name = "LinearDamping", value = 0.25 },
	{ name = "AngularDamping", value = 0.75 },
	{ name = "StaticFriction", value = 0.125 },
	{ name = "DynamicFriction", value = 0.375 },
	{ name = "Restitution", value = 1 },
	{ name = "Type", value = vx.RigidBodyKinematic },
	{ name = "AxisLock", value = 300, expected = 44 },
	{ name = "AxisLock", value = 0x13F, expected = 0x3F },
	{ name = "CollisionLayer", value = 0x1FF, expected = 255 },
	{ name = "CollisionLayer", value = 3.9, expected = 3 },
}, function(case)
	body["Set" .. case.name](body, case.value)
	local got = body["Get" .. case.name](body)
	if type(case.expected) == "table" then got = xyz(got) end
	if case.expected == nil then
		check.equal(got, case.value)
	else
		check.equal(got, case.expected)
	end
end)
body:ApplyLinearImpulse({ 0, 1, 0 })
body:ApplyLinearForce(vx.Vector3(1, 0, 0))
body:ApplyTorque({ 0, 0, 1 })
body:ResetWorld(vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3)))

-- Shapes and joints.
local box, capsule, sphere = vx.MakeBoxCollision(), vx.MakeCapsuleCollision(), vx.MakeSphereCollision()
box:SetDimensions({ 2, 3, 4 })
check.equal(xyz(box:GetDimensions()), { 2, 3, 4 })
box:SetMass(5)
check.equal(box:GetMass(), 5)
box:SetMatrix(vx.Matrix4.TranslationMatrix(vx.Vector3(0, 1, 0)))
check.equal(box:GetMatrix():GetTranslation().y, 1)
check.equal({ capsule:GetLength(), capsule:GetRadius(), sphere:GetRadius() }, { 1, 0.25, 0.5 }, "as made")
capsule:SetLength(2)
capsule:SetRadius(0.5)
sphere:SetRadius(3)
check.equal({ capsule:GetLength(), capsule:GetRadius(), sphere:GetRadius() }, { 2, 0.5, 3 })
for _, shape in ipairs({ vx.MakeConvexCollision(), vx.MakeMeshCollision() }) do
	check.equal(shape:GetGeometry(), nil, "no geometry yet")
	local geometry = vx.CoreGeometry()
	shape:SetGeometry(geometry)
	check.equal(shape:GetGeometry(), geometry, swig_type(shape))
	shape:SetGeometry(nil)
	check.equal(shape:GetGeometry(), nil, swig_type(shape))
end

local joint, d6 = vx.MakeSphericalJoint(), vx.MakeD6Joint()
local other = vx.Node("other")
joint:SetPivot({ 1, 2, 3 })
joint:SetOtherPivot(vx.Vector3(4, 5, 6))
joint:SetOtherBody(other)
check.equal(xyz(joint:GetPivot()), { 1, 2, 3 })
check.equal(xyz(joint:GetOtherPivot()), { 4, 5, 6 })
check.equal(joint:GetOtherBody(), other)
other = nil
collectgarbage()
check.equal(joint:GetOtherBody():GetName(), "other", "the joint holds its other body")
joint:SetOtherBody(nil)
check.equal(joint:GetOtherBody(), nil)
d6:SetAxisLock(0x13F)
check.equal(d6:GetAxisLock(), 0x3F)
for i, axis in ipairs({ "X", "Y", "Z", "RotX", "RotY", "RotZ" }) do
	check.equal({ d6["Get" .. axis .. "AxisLimit"](d6).min, d6["Get" .. axis .. "AxisLimit"](d6).max }, { 0, 0 })
	d6["Set" .. axis .. "AxisLimit"](d6, vx.JointLimit(-i, i))
	local limit = d6["Get" .. axis .. "AxisLimit"](d6)
	check.equal(swig_type(limit), "vx::core::JointLimit *")
	check.equal({ limit.min, limit.max }, { -i, i }, axis)
	limit.min = 100
	check.equal(d6["Get" .. axis .. "AxisLimit"](d6).min, -i, "a copy")
end

-- Joint limits: the three constructors and the fields.
check.cases({
	{ args = {}, min = 0, max = 0 }, { args = { 2 }, min = 2, max = 0 }, { args = { -1, 1 }, min = -1, max = 1 },
}, function(case)
	local limit = vx.JointLimit(unpack(case.args))
	check.equal({ limit.min, limit.max }, { case.min, case.max })
	limit.max = 7.5
	check.equal(limit.max, 7.5)
end)

-- Traces and vectors of pairs made from a script hold nothing.
local trace = vx.PhysicTrace()
check.equal(xyz(trace:GetPosition()), { 0, 0, 0 })
check.equal(xyz(trace:GetNormal()), { 0, 0, 0 })
check.equal(trace:GetNode(), nil)
check.equal(swig_type(vx.CollisionPairVector()), "vx::vector< vx::core::CollisionPair > *")

-- The physic system in a scene: its settings apply at the scene's commit.
local scene = vx.Scene()
scene:AddSystem(vx.TransformSystem())
scene:AddSystem(system)
check.equal(scene:GetPhysicSystem(), system)
system:SetTimestep(0.03125)
system:SetGravity({ 0, -1, 0 })
system:SetDefaultRigidBodyStateIsSleeping(true)
system:SetDefaultRigidBodyAxisLock(0x102)
scene:Commit()
scene:WaitCommit()
check.equal(system:GetTimestep(), 0.03125)
check.equal(xyz(system:GetGravity()), { 0, -1, 0 })
check.equal(system:GetDefaultRigidBodyStateIsSleeping(), true)
check.equal(system:GetDefaultRigidBodyAxisLock(), 2)

-- The layer table: both orders change together; layers past the table change nothing.
check.equal(system:GetCollisionLayerPairState(1, 2), true, "every pair on at first")
system:SetCollisionLayerPairState(1, 2, false)
check.equal({ system:GetCollisionLayerPairState(1, 2), system:GetCollisionLayerPairState(2, 1) }, { false, false })
system:SetCollisionLayerPairState(8, 2, false)
check.equal(system:GetCollisionLayerPairState(8, 2), false, "past the table")
check.equal(system:GetCollisionLayerPairState(70000, 2), false, "past 16 bits")
check.equal(system:GetCollisionLayerPairState(2, 3), true)

-- Nothing to collide with: no pair, no hit, and the trace comes back zero.
local lone = vx.Node("lone")
check.equal(system:GetCollisionPairs(), {})
check.equal(system:GetCollisionPairs(lone), {})
check.equal(system:GetCollisionPairs(nil), {})
check.equal({ system:HasCollided(lone), system:HasCollided(lone, nil), system:HasCollided(nil) }, { false, false, false })
local hit, missed = system:Raycast({ 0, 10, 0 }, { 0, -1, 0 })
check.equal(hit, false)
check.equal(swig_type(missed), "vx::core::PhysicTrace *")
check.equal(xyz(missed:GetPosition()), { 0, 0, 0 })
check.equal(missed:GetNode(), nil)
-- Rays no simulation can follow answer false.
check.cases({
	{ name = "no direction", args = { { 0, 0, 0 }, { 0, 0, 0 } } },
	{ name = "NaN start", args = { { 0 / 0, 0, 0 }, { 0, -1, 0 } } },
	{ name = "endless direction", args = { { 0, 0, 0 }, { 1 / 0, 0, 0 } } },
	{ name = "NaN distance", args = { { 0, 0, 0 }, { 0, -1, 0 }, 255, 0 / 0 } },
	{ name = "huge mask", args = { { 0, 0, 0 }, { 0, -1, 0 }, 2 ^ 40, 1e30 } },
}, function(case)
	check.equal((system:Raycast(unpack(case.args))), false)
end)

-- Wrong arguments: the binding's errors, naming the engine operation.
local overload = check.overload_error
local raycast = overload("IPhysicSystem_Raycast", {
	"vx::core::IPhysicSystem::Raycast(vx::Vector3 const &,vx::Vector3 const &,vx::core::PhysicTrace &,int,float)",
	"vx::core::IPhysicSystem::Raycast(vx::Vector3 const &,vx::Vector3 const &,vx::core::PhysicTrace &,int)",
	"vx::core::IPhysicSystem::Raycast(vx::Vector3 const &,vx::Vector3 const &,vx::core::PhysicTrace &)" })
local pairs_text = overload("IPhysicSystem_GetCollisionPairs", {
	"vx::core::IPhysicSystem::GetCollisionPairs() const",
	"vx::core::IPhysicSystem::GetCollisionPairs(vx::core::Node const *,vx::vector< vx::core::CollisionPair > &) const" })
local collided = overload("IPhysicSystem_HasCollided", {
	"vx::core::IPhysicSystem::HasCollided(vx::core::Node const *) const",
	"vx::core::IPhysicSystem::HasCollided(vx::core::Node const *,vx::core::Node const *) const" })
local new_limit = overload("new_JointLimit", {
	"vx::core::JointLimit::JointLimit(float,float)", "vx::core::JointLimit::JointLimit(float)",
	"vx::core::JointLimit::JointLimit()" })
local negative = "number must not be negative"
local v = { 0, 0, 0 }
local pair_holder = vx.CollisionPairVector()
check.cases({
	{ name = "Raycast one vector", call = function() system:Raycast(v) end, exactly = raycast },
	{ name = "Raycast six", call = function() system:Raycast(v, v, 1, 2, 3) end, exactly = raycast },
	{ name = "Raycast no object", call = function() system.Raycast() end, exactly = raycast },
	{ name = "GetCollisionPairs three", call = function() system:GetCollisionPairs(lone, pair_holder) end,
		exactly = pairs_text },
	{ name = "GetCollisionPairs none", call = function() system.GetCollisionPairs() end, exactly = pairs_text },
	{ name = "HasCollided object only", call = function() system:HasCollided() end, exactly = collided },
	{ name = "HasCollided four", call = function() system:HasCollided(lone, lone, lone) end, exactly = collided },
	{ name = "JointLimit three", call = function() vx.JointLimit(1, 2, 3) end, exactly = new_limit },
	{ name = "negative body layer", call = function() body:SetCollisionLayer(-1) end, exactly = negative },
	{ name = "negative body lock", call = function() body:SetAxisLock(-0.5) end, exactly = negative },
	{ name = "NaN body lock", call = function() body:SetAxisLock(0 / 0) end, exactly = negative },
	{ name = "negative joint lock", call = function() d6:SetAxisLock(-1) end, exactly = negative },
	{ name = "negative default lock", call = function() system:SetDefaultRigidBodyAxisLock(-1) end,
		exactly = negative },
	{ name = "negative layer a", call = function() system:SetCollisionLayerPairState(-1, 0, true) end,
		exactly = negative },
	{ name = "negative layer b", call = function() system:GetCollisionLayerPairState(0, -1) end, exactly = negative },
	{ name = "nil body", call = function() body.GetRestitution(nil) end,
		exactly = "Error in vx::core::RigidBody::GetRestitution (arg 1), expected 'vx::core::RigidBody const *' got 'nil'" },
	{ name = "nil system", call = function() system.GetTimestep(nil) end,
		exactly = "Error in vx::core::IPhysicSystem::GetTimestep (arg 1), expected 'vx::core::IPhysicSystem const *' got 'nil'" },
	{ name = "nil shape", call = function() box.SetMass(nil, 1) end,
		exactly = "Error in vx::core::Collision::SetMass (arg 1), expected 'vx::core::Collision *' got 'nil'" },
	{ name = "a sphere as a box", call = function() box.GetDimensions(sphere) end,
		contains = "BoxCollision" },
	{ name = "a body as a joint", call = function() joint.GetPivot(body) end, contains = "Joint" },
	{ name = "sleeping as a number", call = function() body:SetIsSleeping(1) end,
		contains = "expected 'bool const &' got 'number'" },
	{ name = "a short table as a vector", call = function() body:SetLinearVelocity({ 1, 2 }) end, contains = "Vector3" },
	{ name = "a text as gravity", call = function() system:SetGravity("down") end, contains = "Vector3" },
	{ name = "a vector as a limit", call = function() d6:SetYAxisLimit(vx.Vector3()) end, contains = "JointLimit" },
	{ name = "nil as a limit", call = function() d6:SetYAxisLimit(nil) end, contains = "JointLimit" },
	{ name = "a number as a limit", call = function() d6:SetYAxisLimit(0.5) end, contains = "JointLimit" },
	{ name = "a body as the other body", call = function() joint:SetOtherBody(body) end, contains = "Node" },
	{ name = "a node as geometry", call = function() vx.MakeConvexCollision():SetGeometry(lone) end,
		contains = "Geometry" },
	{ name = "a text as a type", call = function() body:SetType("static") end, contains = "RigidBodyType" },
	{ name = "a node as a ray start", call = function() system:Raycast(lone, v) end, contains = "Vector3" },
	{ name = "a text as a mask", call = function() system:Raycast(v, v, "all") end, contains = "" },
	{ name = "Make with an argument", call = function() vx.MakeRigidBody(1) end, contains = "MakeRigidBody" },
}, function(case)
	if case.exactly then
		check.raises_exactly(case.exactly, case.call)
	elseif case.contains then
		check.raises(case.contains, case.call)
	else
		case.call()
	end
end)

scene:Dispose()
