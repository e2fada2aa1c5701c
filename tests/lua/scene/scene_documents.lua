-- Scenes saved and loaded from a script: a round trip through a file of each form and through an
-- object, a selection, the states and contexts, and the answers to missing files and wrong
-- arguments. Runs in a scratch folder of its own.
local check = require("support.assertions")

local function Names(scene)
	local names = {}
	for i, node in ipairs(scene:GetNodes()) do
		names[i] = node:GetName()
	end
	return names
end

-- The scratch folder, where io writes too, is mounted under "@scratch/".
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")

-- The first scene comes from a document written by hand: a, its child b, and the camera c.
local file = assert(io.open("start.json", "w"))
file:write([[{"Scene": {"Nodes": {
	"Node": {"Uid": 4, "Name": "a", "Components": {"vx::core::Transform": {}}},
	"Node": {"Uid": 5, "Name": "b", "Components": {"vx::core::Transform": {}}},
	"Node": {"Uid": 6, "Name": "c", "Components": {"vx::core::Transform": {}}}},
	"NodeHierarchy": {"Link": {"Node": 5, "Parent": 4}},
	"State": {"CurrentCamera": {"Uid": 6}}}}]])
file:close()
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(nil)
check.equal(scene:Load("@scratch/start.json", vx.SceneLoadContext(nil)), true)
scene:UpdateAndCommitWaitAll()
check.equal(Names(scene), { "a", "b", "c" })
local a, b, c = scene:GetNodes()[1], scene:GetNodes()[2], scene:GetNodes()[3]
check.equal(scene:GetNodeChildren(a), { b })
check.equal(scene:GetCurrentCamera(), c)

-- A context made with nil saves and loads without a render system.
local save = vx.SceneSaveContext(nil)
check.equal(swig_type(save), "vx::core::SceneSerializationContext *")
for _, path in ipairs({ "@scratch/scene.xml", "@scratch/scene.json", "@scratch/scene.bin", "object" }) do
	local loaded = vx.Scene()
	loaded:SetupCoreSystemsAndComponents(nil)
	local load = vx.SceneLoadContext(nil)
	if path == "object" then
		local object = scene:SaveToObject(save)
		check.equal(swig_type(object), "vx::SerializedObject *")
		check.equal(object:GetSize() > 0, true)
		check.equal(loaded:LoadFromObject(object, load), true)
	else
		check.equal(scene:Save(path, save), true, path)
		check.equal(loaded:Load(path, load), true, path)
	end
	check.equal(loaded:IsReady(), false, "until the commit")
	check.equal(#load:GetNodes(), 3, path)
	loaded:UpdateAndCommitWaitAll()
	check.equal(Names(loaded), { "a", "b", "c" }, path)
	local na, nb, nc = loaded:GetNodes()[1], loaded:GetNodes()[2], loaded:GetNodes()[3]
	check.equal(loaded:GetNodeChildren(na), { nb }, path)
	check.equal(loaded:GetCurrentCamera(), nc, path)
	check.equal(load:GetNodes(), { na, nb, nc }, path)
	loaded:Dispose()
end

-- A selection of two nodes brings only them and their link.
local selection = vx.SaveNodeSelectionToObject({ a, b }, save)
check.equal(swig_type(selection), "vx::SerializedObject *")
local picked = vx.Scene()
check.equal(picked:LoadFromObject(selection, vx.SceneLoadContext(nil)), true)
picked:UpdateAndCommitWaitAll()
check.equal(Names(picked), { "a", "b" })
check.equal(picked:GetCurrentCamera(), nil)
picked:Dispose()

-- Missing files, missing contexts and objects answer false or nil.
local load = vx.SceneLoadContext(nil)
check.equal(picked:Load("@scratch/missing.json", load), false)
check.equal(picked:Load("@scratch/scene.json", nil), false)
check.equal(scene:Save("@scratch/nothing.json", nil), false)
check.equal(scene:SaveToObject(nil), nil)
check.equal(vx.SaveNodeSelectionToObject({ a }, nil), nil)
check.equal(picked:LoadFromObject(nil, load), false)
check.equal(picked:LoadFromObject(vx.SerializedObject(), load), false)
check.raises("Expected a table of Node", vx.SaveNodeSelectionToObject, 5, save)
check.raises("", scene.Save, scene, 5, load)

-- The states handed to listeners; made from a script, they hold nothing.
check.equal(vx.SceneSaveState():GetScene(), nil)
check.equal(vx.SceneLoadState():GetScene(), nil)

scene:Dispose()
