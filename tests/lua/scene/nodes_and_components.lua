-- Nodes, components, the component factory, node events and compatibility bit sets as scripts
-- see them: what each member answers outside a scene, and the errors of wrong arguments.
local check = require("support.assertions")

-- Constants of the module and of NodeEvent.
check.cases({
	{ "NotReady", 0 }, { "Ready", 1 }, { "Failed", 2 },
	{ "NonCompatibleComponent", 0 }, { "SceneCompatibleComponent", 1 }, { "NodeCompatibleComponent", 2 },
	{ "NodeEvent_NodeAddedEvent", 0 }, { "NodeEvent_NodeRemovedEvent", 1 }, { "NodeEvent_NodeSetParentEvent", 2 },
	{ "NodeEvent_NodeSetNameEvent", 3 }, { "NodeEvent_NodeSetAsCurrentCameraEvent", 4 },
	{ "SceneEvent_SceneClearedEvent", 0 }, { "SceneEvent_SceneLoadedEvent", 1 },
}, function(case) check.equal(vx[case[1]], case[2], case[1]) end)
for _, name in ipairs({ "NodeAddedEvent", "NodeRemovedEvent", "NodeSetParentEvent", "NodeSetNameEvent",
	"NodeSetAsCurrentCameraEvent" }) do
	check.equal(vx.NodeEvent[name], vx["NodeEvent_" .. name], "class constant " .. name)
end

-- Construction: no argument, a name, nil; a number becomes its text.
check.cases({
	{ args = {}, name = "" }, { args = { "box" }, name = "box" }, { args = { nil }, name = "" }, { args = { 5 }, name = "5" },
}, function(case)
	local node = vx.Node(unpack(case.args, 1, table.maxn(case.args) > 0 and table.maxn(case.args) or #case.args))
	check.equal(swig_type(node), "vx::core::Node *")
	check.equal(node:GetName(), case.name)
	check.equal(node:GetUid(), 0)
	check.equal(node:GetScene(), nil)
	check.equal(node:get_refcount(), 1, "the box holds the only reference")
end)
check.equal(vx.Node(nil):GetName(), "", "nil names nothing")

-- Setters outside a scene apply at once.
local node = vx.Node("n")
node:SetName("renamed")
check.equal(node:GetName(), "renamed")
node:SetName(nil)
check.equal(node:GetName(), "", "nil sets an empty name")
for _, flag in ipairs({ "Enabled", "IsStatic", "DoNotSerialize", "DoNotInstantiate", "UseForNavigation" }) do
	local initial = node["Get" .. flag](node)
	node["Set" .. flag](node, not initial)
	check.equal(node["Get" .. flag](node), not initial, flag)
	node["Set" .. flag](node, initial)
	check.equal(node["Get" .. flag](node), initial, flag)
end
node:SetUid(4294967295)
check.equal(node:GetUid(), 4294967295, "a uid uses all 32 bits")
node:SetUid(7.9)
check.equal(node:GetUid(), 7, "truncated")

-- Identity: two boxes of one node are equal and hash alike; another node is not.
local scene = vx.Scene()
local held = vx.Node("held")
scene:AddNode(held)
scene:Commit()
scene:WaitCommit()
local again = scene:GetNodes()[1]
check.equal(again == held, true, "two boxes of one node compare equal")
check.equal(held:__eq(again), true)
check.equal(again:Hash(), held:Hash(), "one node, one hash")
check.equal(held == vx.Node("held"), false, "another node")
check.equal(held:__eq(nil), false, "nil is not a node")
check.equal(math.floor(held:Hash()), held:Hash())
check.equal(held:Hash() >= -2 ^ 31 and held:Hash() < 2 ^ 31, true, "a signed 32-bit hash")

-- The factory: every registered kind in order; Make of a known kind gives a component that only
-- the box holds; an unknown name gives nil without an error.
local factory = vx.GetComponentFactory()
check.equal(swig_type(factory), "vx::core::ComponentFactory *")
local infos = factory:GetComponentInfos()
check.equal(infos[1]:GetName(), "vx::core::Environment", "registration order")
check.equal(infos[2]:GetName(), "vx::core::Transform")
local transform_info = factory:GetComponentInfo("vx::core::Transform")
check.equal(transform_info:GetName(), "vx::core::Transform")
check.equal(transform_info:GetAspect(), "Transform")
check.equal(transform_info:GetAllowsMultipleInstance(), false)
check.equal(transform_info:GetCompatibility():get(), vx.NodeCompatibleComponent)
check.equal(swig_type(transform_info:GetCompatibility()), "vx::bitflag< vx::core::ComponentCompatibility > *")
check.equal(factory:GetComponentInfo("vx::core::Object"):GetAllowsMultipleInstance(), true)
check.equal(factory:GetComponentInfo("vx::core::Nothing"), nil)
check.equal(factory:GetComponentInfo(nil), nil)
check.equal(factory:Make("vx::core::Nothing"), nil)
check.equal(factory:Make(nil), nil)
check.equal(swig_type(factory:Make("vx::core::Decorator")), "vx::core::Decorator *", "pushed as its own class")
local made_light = factory:Make("vx::core::Light")
check.equal(made_light:GetAspect(), "Light")
check.equal(made_light:GetConcreteType():GetName(), "vx::core::Light")

local transform = factory:Make("vx::core::Transform")
check.equal(transform:get_refcount(), 1, "the box holds the only reference")
check.equal(transform:GetAspect(), "Transform")
check.equal(transform:GetState(), vx.Ready)
check.equal(transform:GetConcreteType():GetName(), "vx::core::Transform")
check.equal(transform:GetSceneSystem(), nil)
for _, flag in ipairs({ "Enabled", "DoNotSerialize", "ShowInEditor" }) do
	local initial = transform["Get" .. flag](transform)
	transform["Set" .. flag](transform, not initial)
	check.equal(transform["Get" .. flag](transform), not initial, "component " .. flag)
	transform["Set" .. flag](transform, initial)
end

-- Components on a node outside a scene: added at once, found by aspect, typed accessors.
local owner = vx.Node("owner")
check.equal(owner:GetTransform(), nil)
check.equal(owner:AddComponent(transform), transform, "the same component back")
check.equal(transform:get_refcount() >= 2, true, "the node holds its own reference")
check.equal(owner:GetTransform(), transform)
check.equal(owner:GetCamera(), nil)
check.equal(owner:GetObject(), nil)
check.equal(owner:GetLight(), nil)
check.equal(owner:GetComponent("Transform"), transform)
check.equal(owner:GetComponent("Object"), nil)
check.equal(owner:HasAspect("Transform"), true)
check.equal(owner:HasAspect("Camera"), false)
check.equal(owner:GetComponents("Object"), {}, "no Object: an empty table")
check.equal(owner:GetComponents("Transform"), { transform })
check.equal(owner:GetComponents(), { transform })
check.equal(owner:IsReady(), true)
-- Positions outside -1 to the count append.
local second = factory:Make("vx::core::Transform")
local third = factory:Make("vx::core::Transform")
owner:AddComponent(second, 1000)
owner:AddComponent(third, -5)
check.equal(owner:GetComponents(), { transform, second, third }, "out of range positions append")
local first = factory:Make("vx::core::Transform")
owner:AddComponent(first, 0)
check.equal(owner:GetComponents(), { first, transform, second, third }, "position 0 inserts first")
owner:RemoveComponent(second)
check.equal(owner:GetComponents(), { first, transform, third })
-- Positions past 32 bits saturate, and still append.
local far, below = factory:Make("vx::core::Transform"), factory:Make("vx::core::Transform")
owner:AddComponent(far, 2 ^ 40)
owner:AddComponent(below, -2 ^ 40)
check.equal(owner:GetComponents(), { first, transform, third, far, below })
owner:RemoveComponent(far)
owner:RemoveComponent(below)
check.equal(owner:GetNode(2 ^ 40), nil, "a uid past 32 bits finds nothing")
owner:RemoveComponent(second)
owner:RemoveComponent(nil)
check.equal(#owner:GetComponents(), 3, "removing what is not there changes nothing")
check.equal(owner:AddComponent(transform), transform, "attaching an attached component does nothing")
check.equal(#owner:GetComponents(), 3)

-- The instance group: no Instance, no group.
local count, nodes = owner:GetNodes()
check.equal(count, 0)
check.equal(nodes, {})
check.equal(owner:AddNode(vx.Node()), nil)
check.equal(owner:GetNode(5), nil)
check.equal(owner:GetNode("5"), nil)
check.equal(owner:GetNode("5", nil), nil)
owner:RemoveNode(nil)

-- Instantiation links: a node or a scene, each clearing the other; nil clears both.
local by_node, by_scene = vx.Node("maker"), vx.Scene()
check.equal(owner:IsInstantiated(), false)
owner:SetInstantiatedBy(by_node)
check.equal(owner:GetInstantiatedByNode(), by_node)
check.equal(owner:GetInstantiatedByScene(), nil)
check.equal(owner:IsInstantiated(), true)
owner:SetInstantiatedBy(by_scene)
check.equal(owner:GetInstantiatedByNode(), nil)
check.equal(swig_type(owner:GetInstantiatedByScene()), "vx::core::Scene *")
owner:SetInstantiatedBy(nil)
check.equal(owner:GetInstantiatedByNode(), nil)
check.equal(owner:GetInstantiatedByScene(), nil)
check.equal(owner:IsInstantiated(), false, "nil clears both links")

-- Node events: the event and its node, which it keeps alive.
local event = vx.NodeEvent(vx.NodeEvent.NodeSetNameEvent, owner)
check.equal(event:GetEvent(), 3)
check.equal(event:GetNode(), owner)
check.equal(vx.NodeEvent(0, nil):GetNode(), nil)
do
	local lone = vx.Node("lone")
	event = vx.NodeEvent(1, lone)
	check.equal(lone:get_refcount(), 2, "the event holds a reference")
end
collectgarbage()
check.equal(event:GetNode():GetName(), "lone", "the node lives on in its event")
local scene_event = vx.SceneEvent(vx.SceneEvent_SceneLoadedEvent, by_scene)
check.equal(scene_event:GetEvent(), 1)
check.equal(scene_event:GetScene():IsReady(), true)
check.equal(vx.SceneEvent(0, nil):GetScene(), nil)

-- Compatibility bit sets: the members that change the set answer the very box they were called
-- on, so a chain of calls keeps the set alive.
local bits = vx.ComponentCompatibilityBitflag(vx.SceneCompatibleComponent)
check.equal(rawequal(bits:raise(vx.NodeCompatibleComponent), bits), true, "raise answers its own box")
check.equal(bits:get(), 3)
check.equal(bits:test(vx.NodeCompatibleComponent), true)
check.equal(bits:drop(1):get(), 2)
check.equal(bits:set(1, true):get(), 3)
check.equal(bits:set(2, false):get(), 1)
check.equal(bits:test(2), false)
check.equal(bits:any(), true)
check.equal(bits:none(), false)
local copy = vx.ComponentCompatibilityBitflag(bits)
check.equal(copy == bits, true, "equal bits")
check.equal(copy:__eq(bits), true)
copy:l_or(2)
check.equal(copy:get(), 3)
check.equal(copy == bits, false)
check.equal(copy:test(bits), true)
check.equal(rawequal(copy:l_and(bits), copy), true)
check.equal(copy:get(), 1)
check.equal(copy:l_or(vx.ComponentCompatibilityBitflag(6)):get(), 7)
check.equal(copy:l_and(6):get(), 6)
copy:clear()
check.equal(copy:get(), 0)
check.equal(copy:none(), true)
check.equal(vx.ComponentCompatibilityBitflag():get(), 0)
check.equal(vx.ComponentCompatibilityBitflag(4294967295):get(), 4294967295)
do
	local chained = vx.ComponentCompatibilityBitflag():raise(1):raise(2)
	collectgarbage()
	check.equal(chained:get(), 3, "a chained answer keeps its set")
end

-- The five list classes: empty, with no members, released when collected.
for _, name in ipairs({ "NodeList", "NodeArrayList", "ComponentList", "ComponentArrayList", "ComponentInfoList" }) do
	local list = vx[name]()
	check.equal(type(list), "userdata", name)
	check.raises("expected 0..0 args", vx[name], 1)
end

-- A component made and never attached is deleted with its last box; attached, the node keeps it.
do
	local kept = vx.Node("keeper")
	kept:AddComponent(factory:Make("vx::core::Transform"))
	collectgarbage()
	local component = kept:GetTransform()
	check.equal(component:GetAspect(), "Transform", "the node's reference keeps it")
	check.equal(component:get_refcount(), 2, "the node's and this box's")
end

-- Wrong arguments: each overload message, the negative-number text and the type errors.
local function prototypes(name, ...)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    "
		.. table.concat({ ... }, "\n    ") .. "\n"
end
local flags = "vx::bitflag< vx::core::ComponentCompatibility >"
check.cases({
	{ name = "Node_AddComponent", call = function() owner:AddComponent() end,
		message = prototypes("Node_AddComponent", "vx::core::Node::AddComponent(vx::core::Component *,int)",
			"vx::core::Node::AddComponent(vx::core::Component *)") },
	{ name = "Node_GetComponents", call = function() owner:GetComponents(1, 2) end,
		message = prototypes("Node_GetComponents", "vx::core::Node::GetComponents() const",
			"vx::core::Node::GetComponents(char const *,vx::shared_array_list< vx::core::Component * > &) const") },
	{ name = "Node_SetInstantiatedBy", call = function() owner:SetInstantiatedBy() end,
		message = prototypes("Node_SetInstantiatedBy", "vx::core::Node::SetInstantiatedBy(vx::core::Node *)",
			"vx::core::Node::SetInstantiatedBy(vx::core::Scene *)") },
	{ name = "Node_GetNode", call = function() owner:GetNode() end,
		message = prototypes("Node_GetNode", "vx::core::Node::GetNode(uint) const",
			"vx::core::Node::GetNode(char const *,vx::core::Node *) const", "vx::core::Node::GetNode(char const *) const") },
	{ name = "new_Node", call = function() vx.Node(1, 2) end,
		message = prototypes("new_Node", "vx::core::Node::Node(char const *)", "vx::core::Node::Node()") },
	{ name = "new_ComponentCompatibilityBitflag", call = function() vx.ComponentCompatibilityBitflag(1, 2) end,
		message = prototypes("new_ComponentCompatibilityBitflag", flags .. "::bitflag(" .. flags .. " const &)",
			flags .. "::bitflag(vx::core::ComponentCompatibility)", flags .. "::bitflag()") },
	{ name = "l_and", call = function() bits:l_and() end,
		message = prototypes("ComponentCompatibilityBitflag_l_and", flags .. "::operator &=(vx::core::ComponentCompatibility)",
			flags .. "::operator &=(" .. flags .. " const &)") },
	{ name = "l_or", call = function() bits:l_or(1, 2) end,
		message = prototypes("ComponentCompatibilityBitflag_l_or", flags .. "::operator |=(vx::core::ComponentCompatibility)",
			flags .. "::operator |=(" .. flags .. " const &)") },
	{ name = "test", call = function() bits:test() end,
		message = prototypes("ComponentCompatibilityBitflag_test", flags .. "::test(" .. flags .. " const &) const",
			flags .. "::test(vx::core::ComponentCompatibility) const") },
	{ name = "SetUid negative", call = function() owner:SetUid(-1) end, message = "number must not be negative" },
	{ name = "GetNode negative", call = function() owner:GetNode(-1) end, message = "number must not be negative" },
	{ name = "nil object", call = function() owner.GetUid(nil) end,
		message = "Error in vx::core::Node::GetUid (arg 1), expected 'vx::core::Node const *' got 'nil'" },
	{ name = "a scene as the object", call = function() owner.GetName(vx.Scene()) end,
		message = "Error in Node_GetName (arg 1), expected 'vx::core::Node *' got 'vx::core::Scene *'" },
	{ name = "number for a bool", call = function() owner:SetEnabled(1) end,
		message = "Error in vx::core::Node::SetEnabled (arg 2), expected 'bool' got 'number'" },
	{ name = "table for a name", call = function() owner:SetName({}) end,
		message = "Error in vx::core::Node::SetName (arg 2), expected 'char const *' got 'table'" },
	{ name = "a node for a component", call = function() owner:AddComponent(vx.Node(), 0) end,
		message = "Error in Node_AddComponent (arg 2), expected 'vx::core::Component *' got 'vx::core::Node *'" },
	{ name = "component nil object", call = function() transform.GetAspect(nil) end,
		message = "Error in vx::core::Component::GetAspect (arg 1), expected 'vx::core::Component const *' got 'nil'" },
	{ name = "factory nil object", call = function() factory.Make(nil, "vx::core::Transform") end,
		message = "Error in vx::core::ComponentFactory::Make (arg 1), expected 'vx::core::ComponentFactory const *' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to call", vx.Component)
check.raises("attempt to call", vx.ComponentInfo)
check.raises("attempt to call", vx.ComponentFactory)
print("nodes and components are bound")
