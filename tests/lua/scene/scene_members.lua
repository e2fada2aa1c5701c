-- Scenes and scene systems as scripts see them: queries before and after commits, systems found
-- by aspect and type, scene-level components, the frame steps, the signals and the errors.
local check = require("support.assertions")
local factory = vx.GetComponentFactory()

-- A new scene is empty and ready; a node added shows only after the commit.
local scene = vx.Scene()
check.equal(swig_type(scene), "vx::core::Scene *")
check.equal(scene:GetNodes(), {}, "a new scene has no nodes")
check.equal(scene:IsReady(), true)
check.equal(scene:GetCurrentCamera(), nil)
check.equal(scene:GetSystem("Transform"), nil)
check.equal(scene:GetTransformSystem(), nil)
check.equal(scene:GetRenderableSystem(), nil)
check.equal(scene:GetPhysicSystem(), nil)
local node = vx.Node("root")
scene:AddNode(node)
check.equal(scene:GetNodes(), {}, "queued, not yet there")
check.equal(node:GetScene(), scene, "the node is claimed at once")
scene:Commit()
check.equal(scene:WaitCommit(), true)
check.equal(scene:GetNodes(), { node })
check.equal(node:GetUid(), 1, "the first uid")

-- The core systems: the transform system first, once; pushed as their own class when it has one.
scene:SetupCoreSystemsAndComponents(nil)
scene:SetupCoreSystemsAndComponents(nil)
local transforms = scene:GetTransformSystem()
check.equal(transforms:GetAspect(), "Transform")
check.equal(scene:GetSystem("Transform"), transforms)
check.equal(scene:AddSystem(transforms), transforms, "AddSystem answers the system")
check.equal(scene:AddSystem(nil), nil)
check.equal(transforms:GetDebugVisuals(), false)
transforms:SetDebugVisuals(true)
check.equal(transforms:GetDebugVisuals(), true, "applied at once")
transforms:SetDebugVisuals(false)

-- Components of the node reach the systems at the commit; the node's component system is then set.
local transform = factory:Make("vx::core::Transform")
node:AddComponent(transform)
check.equal(node:GetComponents(), {}, "inside a scene the insertion waits for the commit")
scene:UpdateAndCommitWaitAll()
check.equal(node:GetComponents(), { transform })
check.equal(transform:GetSceneSystem(), transforms, "held by the transform system")
check.equal(scene:GetNodesWithAspect("Transform"), { node })
check.equal(scene:GetNodesWithAspect("Camera"), {})

-- Lookups: by uid (a number), by name (a string, even "5"), by name prefix, children of a parent.
local five = vx.Node("5")
scene:AddNode(five)
local other = vx.Node("rooted")
scene:AddNode(other)
scene:Commit()
scene:WaitCommit()
check.equal(five:GetUid(), 2)
check.equal(scene:GetNode(2), five, "the uid 2")
check.equal(scene:GetNode("5"), five, "the name 5")
check.equal(scene:GetNode(5), nil, "no uid 5")
check.equal(scene:GetNode("root"), node)
check.equal(scene:GetNode("root", nil), node)
check.equal(scene:GetNode(""), nil)
check.raises("expected 'uint' got 'nil'", scene.GetNode, scene, nil)
check.equal(scene:GetNodes("roo"), { node, other }, "names beginning with the prefix, in list order")
check.equal(scene:GetNodes(""), { node, five, other })
check.equal(scene:GetNodes("x"), {})
check.equal(scene:GetNodeChildren(nil), { node }, "the roots: nodes with a Transform and no parent")
check.equal(scene:GetNodeChildren(node), {})

-- Scene-level components: the index form, most derived class, aspect lookups.
local a, b = factory:Make("vx::core::Transform"), factory:Make("vx::core::Transform")
check.equal(scene:AddComponent(a), a)
check.equal(scene:AddComponent(b, 0), b, "the component back as its own class")
check.equal(scene:GetComponents(), {}, "waits for the commit")
scene:Commit()
scene:WaitCommit()
check.equal(scene:GetComponents(), { b, a }, "position 0 first")
check.equal(scene:GetComponents("Transform"), { b, a })
check.equal(scene:GetComponents("Camera"), {})
check.equal(scene:GetComponent("Transform"), b)
check.equal(scene:HasAspect("Transform"), true)
check.equal(scene:HasAspect("Light"), false)
local c = factory:Make("vx::core::Transform")
scene:AddComponent(c, 99)
scene:AddComponent(factory:Make("vx::core::Transform"), -7)
scene:RemoveComponent(a)
scene:Commit()
scene:WaitCommit()
check.equal(#scene:GetComponents(), 3, "out-of-range positions append")
check.equal(scene:GetComponents()[2], c)

-- The current camera: queued like every change.
scene:SetCurrentCamera(node)
check.equal(scene:GetCurrentCamera(), nil)
scene:Commit()
scene:WaitCommit()
check.equal(scene:GetCurrentCamera(), node)
scene:SetCurrentCamera(nil)
scene:Commit()
scene:WaitCommit()
check.equal(scene:GetCurrentCamera(), nil)

-- The frame steps and their defaults: Update(time) and Update(), WaitUpdate with and without the
-- flag.
scene:Update()
check.equal(scene:WaitUpdate(), true)
scene:Commit()
check.equal(scene:WaitCommit(false) ~= nil, true)
check.equal(scene:WaitCommit(true), true)
scene:Update(vx.time.from_sec(0.5))
check.equal(scene:WaitUpdate(false) ~= nil, true)
scene:WaitUpdate(true)
scene:Commit()
scene:WaitCommit()
scene:UpdateAndCommitWaitAll(vx.time.from_sec(1 / 60))
transforms:Update()
transforms:Update(vx.time.from_sec(0.1))
check.equal(transforms:WaitUpdate(), true)
transforms:Commit()
check.equal(transforms:WaitCommit(), true)
check.equal(transforms:WaitCommit(false), true)

-- Signals: the scene's own, by reference; their box keeps the scene alive.
local signals = {
	{ "GetNodeSignal", "NodeSignal" }, { "GetSceneSignal", "SceneSignal" },
	{ "GetSaveSignal", "SceneSerializationSignal" }, { "GetLoadSignal", "SceneDeserializationSignal" },
	{ "GetFrameClearedSignal", "SceneRenderSystemSignal" }, { "GetFrameCompleteSignal", "SceneRenderSystemSignal" },
	{ "GetRenderablesDrawnSignal", "SceneRenderSystemSignal" },
}
for _, entry in ipairs(signals) do
	local signal = scene[entry[1]](scene)
	check.equal(getmetatable(signal), getmetatable(vx[entry[2]]()), entry[1] .. " class")
	check.equal(signal:GetListenerCount(), 0, entry[1])
end
do
	local signal = vx.Scene():GetNodeSignal()
	collectgarbage()
	collectgarbage()
	check.equal(signal:GetListenerCount(), 0, "the signal outlives the scene's last other box")
	signal:Emit(vx.NodeEvent(0, nil))
end

-- Remove, Clear and Dispose: queued until the commit, then the nodes let go.
scene:RemoveNode(five)
check.equal(#scene:GetNodes(), 3)
scene:Commit()
scene:WaitCommit()
check.equal(scene:GetNodes(), { node, other })
check.equal(five:GetScene(), nil)
check.equal(five:GetUid(), 0, "a removed node loses its uid")
scene:RemoveNode(five)
scene:RemoveNode(nil)
scene:AddNode(nil)
scene:Clear()
check.equal(#scene:GetNodes(), 2)
scene:Commit()
scene:WaitCommit()
check.equal(scene:GetNodes(), {})
check.equal(scene:GetComponents(), {})
check.equal(node:GetScene(), nil)
scene:AddNode(vx.Node("late"))
scene:Dispose()
check.equal(scene:GetNodes(), {}, "Dispose empties at once")

-- A node of another scene is refused quietly; a scene collected while nodes still point at it
-- leaves them free.
local first, second = vx.Scene(), vx.Scene()
local shared = vx.Node("shared")
first:AddNode(shared)
second:AddNode(shared)
first:UpdateAndCommitWaitAll()
second:UpdateAndCommitWaitAll()
check.equal(#first:GetNodes(), 1)
check.equal(#second:GetNodes(), 0, "a node belongs to one scene")
second:RemoveNode(shared)
second:UpdateAndCommitWaitAll()
check.equal(#first:GetNodes(), 1, "another scene cannot remove it")
first = nil
collectgarbage()
collectgarbage()
check.equal(shared:GetScene(), nil, "its scene is gone")
shared:SetName("free")
check.equal(shared:GetName(), "free", "setters apply at once again")

-- A component collected while its setter waits in a queue: the queue's reference keeps it.
do
	local s = vx.Scene()
	local n = vx.Node()
	n:AddComponent(factory:Make("vx::core::Transform"))
	s:AddNode(n)
	s:UpdateAndCommitWaitAll()
	n:GetTransform():SetEnabled(false)
	n:RemoveComponent(n:GetTransform())
	n = nil
	collectgarbage()
	s:UpdateAndCommitWaitAll()
	check.equal(#s:GetNodes(), 1)
end

-- A system that outlives its scene, or serves two scenes, never reaches the nodes of a scene
-- that is gone; a signal whose scene was destroyed by hand refuses to act.
do
	local function populate(s)
		for i = 1, 20 do
			local n = vx.Node("n" .. i)
			n:AddComponent(factory:Make("vx::core::Transform"))
			s:AddNode(n)
		end
		s:UpdateAndCommitWaitAll()
	end
	local lone, kept = vx.Scene(), vx.Scene()
	lone:SetupCoreSystemsAndComponents(nil)
	local system = lone:GetTransformSystem()
	kept:AddSystem(system)
	populate(lone)
	populate(kept)
	lone = nil
	collectgarbage()
	collectgarbage()
	system:Update()
	check.equal(system:WaitUpdate(), true)
	system:Commit()
	check.equal(system:WaitCommit(), true)
	kept:UpdateAndCommitWaitAll()
	check.equal(#kept:GetNodesWithAspect("Transform"), 20)
	check.equal(kept:GetNodes()[1]:GetTransform():GetSceneSystem(), system)
	kept = nil
	collectgarbage()
	system:Commit()
	check.equal(system:WaitCommit(), true)

	local doomed = vx.Scene()
	local signal = doomed:GetNodeSignal()
	getmetatable(doomed).__gc(doomed)
	check.raises("NodeSignal_GetListenerCount (arg 1)", signal.GetListenerCount, signal)
	check.raises("Scene_GetNodes (arg 1)", doomed.GetNodes, doomed)
end

-- Errors: the overload messages of the scene and of systems, negative uids, nil objects.
local function prototypes(name, ...)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    "
		.. table.concat({ ... }, "\n    ") .. "\n"
end
local system = scene:GetTransformSystem()
check.cases({
	{ name = "Scene_GetNode", call = function() scene:GetNode() end,
		message = prototypes("Scene_GetNode", "vx::core::Scene::GetNode(uint) const",
			"vx::core::Scene::GetNode(char const *,vx::core::Node *) const", "vx::core::Scene::GetNode(char const *) const") },
	{ name = "Scene_GetNodes", call = function() scene:GetNodes(1, 2) end,
		message = prototypes("Scene_GetNodes", "vx::core::Scene::GetNodes() const",
			"vx::core::Scene::GetNodes(char const *,vx::shared_array_list< vx::core::Node * > &) const") },
	{ name = "Scene_AddComponent", call = function() scene:AddComponent() end,
		message = prototypes("Scene_AddComponent", "vx::core::Scene::AddComponent(vx::core::Component *,int)",
			"vx::core::Scene::AddComponent(vx::core::Component *)") },
	{ name = "Scene_GetComponents", call = function() scene:GetComponents(1, 2) end,
		message = prototypes("Scene_GetComponents", "vx::core::Scene::GetComponents() const",
			"vx::core::Scene::GetComponents(char const *,vx::shared_array_list< vx::core::Component * > &) const") },
	{ name = "Scene_Update", call = function() scene:Update(1, 2) end,
		message = prototypes("Scene_Update", "vx::core::Scene::Update(vx::time)", "vx::core::Scene::Update()") },
	{ name = "Scene_UpdateAndCommitWaitAll", call = function() scene:UpdateAndCommitWaitAll(1, 2) end,
		message = prototypes("Scene_UpdateAndCommitWaitAll", "vx::core::Scene::UpdateAndCommitWaitAll(vx::time)",
			"vx::core::Scene::UpdateAndCommitWaitAll()") },
	{ name = "Scene_WaitUpdate", call = function() scene:WaitUpdate(true, 1) end,
		message = prototypes("Scene_WaitUpdate", "vx::core::Scene::WaitUpdate(bool)", "vx::core::Scene::WaitUpdate()") },
	{ name = "Scene_WaitCommit", call = function() scene:WaitCommit(true, 1) end,
		message = prototypes("Scene_WaitCommit", "vx::core::Scene::WaitCommit(bool)", "vx::core::Scene::WaitCommit()") },
	{ name = "SceneSystem_Update", call = function() system:Update(1, 2) end,
		message = prototypes("SceneSystem_Update", "vx::core::SceneSystem::Update(vx::time)",
			"vx::core::SceneSystem::Update()") },
	{ name = "SceneSystem_WaitUpdate", call = function() system:WaitUpdate(1, 2) end,
		message = prototypes("SceneSystem_WaitUpdate", "vx::core::SceneSystem::WaitUpdate(bool)",
			"vx::core::SceneSystem::WaitUpdate()") },
	{ name = "SceneSystem_WaitCommit", call = function() system:WaitCommit(1, 2) end,
		message = prototypes("SceneSystem_WaitCommit", "vx::core::SceneSystem::WaitCommit(bool)",
			"vx::core::SceneSystem::WaitCommit()") },
	{ name = "negative uid", call = function() scene:GetNode(-1) end, message = "number must not be negative" },
	{ name = "a number for a time", call = function() scene:Update(1) end,
		message = "Error in vx::core::Scene::Update (arg 2), expected 'vx::time' got 'number'" },
	{ name = "a number for a flag", call = function() scene:WaitCommit(1) end,
		message = "Error in vx::core::Scene::WaitCommit (arg 2), expected 'bool' got 'number'" },
	{ name = "nil scene", call = function() scene.GetNodes(nil) end,
		message = "Error in vx::core::Scene::GetNodes (arg 1), expected 'vx::core::Scene const *' got 'nil'" },
	{ name = "a node as the scene", call = function() scene.Commit(vx.Node()) end,
		message = "Error in Scene_Commit (arg 1), expected 'vx::core::Scene *' got 'vx::core::Node *'" },
	{ name = "a table of nodes for a node", call = function() scene:AddNode({ vx.Node() }) end,
		message = "Error in vx::core::Scene::AddNode (arg 2), expected 'vx::core::Node *' got 'table'" },
	{ name = "nil system", call = function() system.GetAspect(nil) end,
		message = "Error in vx::core::SceneSystem::GetAspect (arg 1), expected 'vx::core::SceneSystem const *' got 'nil'" },
	{ name = "a scene as a system", call = function() scene:AddSystem(vx.Scene()) end,
		message = "Error in Scene_AddSystem (arg 2), expected 'vx::core::SceneSystem *' got 'vx::core::Scene *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to call", vx.SceneSystem)
print("scenes and scene systems are bound")
