-- A script's exposed variables saved with its scene and restored when it runs again, from a script
-- that builds the scene, its Lua script system and its scripts itself; script files in the scratch
-- folder. Also the parameter scopes read from documents written by hand, hostile ones included.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local function Write(name, text)
	local file = assert(io.open(name, "w"))
	file:write(text)
	file:close()
end
Write("speed.lua", "speed = 10 --> float\nfunction Update(dt) speed = speed + 0.5 end\n")

local function NewScene()
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(nil)
	local system = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
	check.equal(system:Open(), true)
	scene:AddSystem(system)
	return scene, system
end

-- The parameter scopes of the first script of a JSON document: { {name, type, value}... }.
local function Written(path)
	local reader = vx.JSONDocumentReader()
	check.equal(reader:Load(path), true, path)
	local found = {}
	if not reader:EnterScopeMultiple("Scene/Nodes/Node/Components/vx::core::LogicScript/vx::core::Script/Parameters") then
		return nil
	end
	if reader:EnterFirstChild() then
		repeat
			local _, name = reader:ReadString("Name")
			local _, type = reader:ReadString("Type")
			local value
			if type == "float" then
				value = select(2, reader:ReadFloat("Value"))
			elseif type == "int" then
				value = select(2, reader:ReadInt("Value"))
			elseif type == "vx::core::sNode" then
				value = select(2, reader:ReadUnsignedInt("Value"))
			end
			found[#found + 1] = { reader:GetScopeName(), name, type, value }
		until not reader:EnterSibling()
	end
	return found
end

local function Frames(scene, count)
	for _ = 1, count do
		scene:UpdateAndCommitWaitAll()
	end
end

local scene, system = NewScene()
local mover = vx.Node("mover")
local script = vx.LogicScript("@scratch/speed.lua")
mover:AddComponent(script)
scene:AddNode(mover)
-- The script reaches its system at this commit; each of the 5 frames then updates it.
scene:Commit()
scene:WaitCommit()
Frames(scene, 5)
local save = vx.SceneSaveContext(nil)

check.equal(script:IsInitialized(), true, "the frames ran the script")
do
	-- Its Update moved speed from 10 to 12.5.
	check.equal(script:BlockingGet("speed"), 12.5)
	local parameters = script:GetParameters()
	check.equal(#parameters, 1)
	check.equal({ parameters[1]:GetName(), parameters[1]:GetType() }, { "speed", "float" })
	check.raises("the value has no engine type", script.Set, script, "speed", {})
	check.equal(scene:Save("@scratch/moving.json", save), true)
	local written = Written("@scratch/moving.json")
	check.equal(#written, 1)
	check.equal(written[1], { "Parameter", "speed", "float", 12.5 })
	for _, path in ipairs({ "@scratch/moving.json", "@scratch/moving.bin" }) do
		check.equal(scene:Save(path, save), true, path)
		local loaded, loaded_system = NewScene()
		check.equal(loaded:Load(path, vx.SceneLoadContext(nil)), true, path)
		loaded:Commit()
		loaded:WaitCommit()
		Frames(loaded, 1)
		local copy = loaded:GetNode("mover"):GetComponent("LogicScript")
		-- The document's 12.5 replaced the chunk's 10 before the first Update.
		check.equal(copy:BlockingGet("speed"), 13, path)
		loaded:Dispose()
		loaded_system:Close()
	end
	-- A whole number is saved as an int.
	script:Set("speed", 11.5)
	Frames(scene, 2)
	scene:Save("@scratch/whole.json", save)
	check.equal(Written("@scratch/whole.json")[1][3], "int")
end
scene:Dispose()
system:Close()

-- Documents written by hand: what each "Parameters" scope gives the loaded script.
local function Document(parameters)
	return [[{"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "mover", "Components": {
		"vx::core::LogicScript": {"vx::core::Script": {"Path": "@scratch/speed.lua", "Parameters": {]]
		.. parameters .. [[}}}}}, "Node": {"Uid": 2, "Name": "other"}}}}]]
end
check.cases({
	{ name = "a float", parameters = [["Parameter": {"Name": "speed", "Type": "float", "Value": 12.5}]],
		loaded = { "speed float" } },
	{ name = "a node", parameters = [["Parameter": {"Name": "friend", "Type": "vx::core::sNode", "Value": 2}]],
		loaded = { "friend vx::core::sNode" } },
	{ name = "two of one name both append",
		parameters = [["Parameter": {"Name": "a", "Type": "int", "Value": 1}, "Parameter": {"Name": "a", "Type": "int", "Value": 2}]],
		loaded = { "a int", "a int" } },
	{ name = "an unregistered type", parameters = [["Parameter": {"Name": "u", "Type": "no::Such", "Value": 1}]],
		loaded = {} },
	{ name = "a script system", parameters = [["Parameter": {"Name": "s", "Type": "vx::script::LuaSystem", "Value": {}}]],
		loaded = {} },
	{ name = "a scene", parameters = [["Parameter": {"Name": "s", "Type": "vx::core::Scene", "Value": {}}]],
		loaded = {} },
	{ name = "a shader reference", parameters = [["Parameter": {"Name": "s", "Type": "vx::gpu::sShader", "Value": "x"}]],
		loaded = {} },
	{ name = "a value that does not read", parameters = [["Parameter": {"Name": "v", "Type": "int", "Value": "ten"}]],
		loaded = {} },
	{ name = "another scope", parameters = [["Param": {"Name": "v", "Type": "int", "Value": 1}]], loaded = {} },
}, function(case)
	Write("hand.json", Document(case.parameters))
	local loaded = vx.Scene()
	check.equal(loaded:Load("@scratch/hand.json", vx.SceneLoadContext(nil)), true)
	loaded:UpdateAndCommitWaitAll()
	local found = {}
	for i, parameter in ipairs(loaded:GetNode("mover"):GetComponent("LogicScript"):GetParameters()) do
		check.equal(swig_type(parameter), "vx::core::ScriptParam *")
		found[i] = parameter:GetName() .. " " .. parameter:GetType()
	end
	check.equal(found, case.loaded)
	loaded:Dispose()
end)
print("script parameters are saved and restored")
