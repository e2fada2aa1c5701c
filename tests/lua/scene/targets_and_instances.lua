-- Target and Instance as scripts see them: construction, the deferred setters, the states of an
-- instance that has nothing to read, and the errors of wrong arguments.
local check = require("support.assertions")

-- Made from Lua, each is its own class on the Component base, with one reference in the box.
for _, case in ipairs({ { "Target", "TransformModifier" }, { "Instance", "Instance" } }) do
	local component = vx[case[1]]()
	check.equal(swig_type(component), "vx::core::" .. case[1] .. " *")
	check.equal(component:GetAspect(), case[2])
	check.equal(component:get_refcount(), 1, case[1])
	check.equal(component:GetState(), vx.Ready, case[1])
	check.equal(component:GetConcreteType():GetName(), "vx::core::" .. case[1])
end

-- The factory makes Instances (pushed as their class) and no Target.
local factory = vx.GetComponentFactory()
check.equal(swig_type(factory:Make("vx::core::Instance")), "vx::core::Instance *")
check.equal(factory:Make("vx::core::Target"), nil)

-- Free components apply their setters at once.
local target = vx.Target()
local aimed = vx.Node("aimed")
target:SetTarget(aimed)
check.equal(target:GetTarget(), aimed)
target:SetTarget(nil)
check.equal(target:GetTarget(), nil)

local instance = vx.Instance()
check.equal(instance:GetPath(), "")
check.equal(instance:GetGroup(), nil, "no group before the first instantiation")
instance:SetPath("somewhere/box.xml")
check.equal(instance:GetPath(), "somewhere/box.xml")
check.equal(instance:GetState(), vx.NotReady, "a path waits for its first instantiation")

-- In a scene: a document that does not exist fails at the commit that attaches the Instance, and
-- the node finds no children.
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(nil)
check.equal(scene:GetSystem("Instance"):GetAspect(), "Instance")
local node = vx.Node("N")
node:AddComponent(factory:Make("vx::core::Transform"))
local missing = vx.Instance()
missing:SetPath("no such document.xml")
node:AddComponent(missing)
local looker = vx.Target()
node:AddComponent(looker)
scene:AddNode(node)
scene:Commit()
scene:WaitCommit()
check.equal(missing:GetState(), vx.Failed)
check.equal(missing:GetGroup(), nil)
check.equal(node:IsReady(), true, "Failed counts as ready")
local count, children = node:GetNodes()
check.equal(count, 0)
check.equal(node:GetNode("A"), nil)
check.equal(node:AddNode(vx.Node()), nil, "no group to add to")
check.equal(looker:GetSceneSystem(), scene:GetTransformSystem(), "the transform system holds the target")

-- Held by a system, the target's setter waits for the commit.
looker:SetTarget(aimed)
check.equal(looker:GetTarget(), nil)
scene:Commit()
scene:WaitCommit()
check.equal(looker:GetTarget(), aimed)
scene:Dispose()

-- Wrong arguments and nil objects.
check.cases({
	{ name = "SetPath table", call = function() instance:SetPath({}) end,
		message = "Error in vx::core::Instance::SetPath (arg 2), expected 'vx::string const &' got 'table'" },
	{ name = "SetTarget number", call = function() target:SetTarget(1) end,
		message = "Error in vx::core::Target::SetTarget (arg 2), expected 'vx::core::Node *' got 'number'" },
	{ name = "SetTarget scene", call = function() target:SetTarget(vx.Scene()) end,
		message = "Error in Target_SetTarget (arg 2), expected 'vx::core::Node *' got 'vx::core::Scene *'" },
	{ name = "GetPath nil object", call = function() instance.GetPath(nil) end,
		message = "Error in vx::core::Instance::GetPath (arg 1), expected 'vx::core::Instance const *' got 'nil'" },
	{ name = "GetGroup a target", call = function() instance.GetGroup(target) end,
		message = "Error in Instance_GetGroup (arg 1), expected 'vx::core::Instance *' got 'vx::core::Target *'" },
	{ name = "GetTarget nil object", call = function() target.GetTarget(nil) end,
		message = "Error in vx::core::Target::GetTarget (arg 1), expected 'vx::core::Target const *' got 'nil'" },
	{ name = "new_Target with an argument", call = function() vx.Target(1) end, message = "expected 0..0 args" },
	{ name = "Group is not made by scripts", call = function() vx.Group() end, message = "" },
}, function(case) check.raises(case.message, case.call) end)
