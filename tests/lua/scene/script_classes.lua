-- Scene scripting's classes as a script sees them: script components and their values, parameter
-- lists, script systems made by hand, script errors, the engine environment, the mouse records, a
-- second Lua machine, their constants, and the answers to wrong arguments.
local check = require("support.assertions")

local function prototypes(name, ...)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    "
		.. table.concat({ ... }, "\n    ") .. "\n"
end

-- Constants.
check.cases({
	{ "ScriptContextStandalone", 1 }, { "ScriptContextEditor", 2 }, { "ScriptContextAll", -1 },
	{ "MouseEventNone", 0 }, { "MouseEventMove", 1 }, { "MouseEventClick", 2 },
	{ "MouseEventNoButton", 0 }, { "MouseEventLeftButton", 1 }, { "MouseEventRightButton", 2 },
	{ "MouseEventMiddleButton", 4 },
}, function(case) check.equal(vx[case[1]], case[2], case[1]) end)

-- Script components: made with a path or none, pushed as their own class.
local plain = vx.LogicScript()
check.equal(swig_type(plain), "vx::core::LogicScript *")
check.equal(plain:GetPath(), "")
check.equal(plain:GetRunOnMasterVM(), true)
check.equal(plain:IsInitialized(), false)
check.equal(vx.LogicScript(nil):GetPath(), "", "nil gives an empty path")
check.equal(vx.LogicScript("logic.lua"):GetPath(), "logic.lua")
check.equal(vx.RenderScript("draw.lua"):GetPath(), "draw.lua")
check.equal(swig_type(vx.RenderScript()), "vx::core::RenderScript *")
check.equal(plain:GetAspect(), "LogicScript", "a Component")
check.equal(plain:Get("never"), nil, "never exposed")
check.equal(plain:BlockingGet("speed"), nil, "no machine runs it")
check.equal(plain:GetParameters(), {})
check.equal(plain:GetEnv(), nil, "no environment before it runs")
check.equal(select("#", plain:GetEnv()), 0, "no result at all")

-- Without a queue, Set keeps the value for the next start; Expose publishes at the commit of the
-- queue holding the script, so a script held by a scene publishes at the scene's commit.
plain:Set("speed", 3)
local scene = vx.Scene()
local node = vx.Node("holder")
node:AddComponent(plain)
scene:AddNode(node)
scene:UpdateAndCommitWaitAll()
check.equal(node:GetComponent("LogicScript"), plain)
check.equal(swig_type(node:GetComponent("LogicScript")), "vx::core::LogicScript *")
local exposed = {
	{ value = nil }, { value = true }, { value = 7 }, { value = 2.5 }, { value = "text" },
	{ value = vx.Vector3(1, 2, 3) }, { value = node },
}
for i, case in ipairs(exposed) do
	plain:Expose("v" .. i, case.value)
end
scene:UpdateAndCommitWaitAll()
for i, case in ipairs(exposed) do
	check.equal(plain:Get("v" .. i), case.value, "exposed value " .. i)
end
check.equal(swig_type(plain:Get("v7")), "vx::core::Node *")
plain:SetRunOnMasterVM(false)
scene:UpdateAndCommitWaitAll()
check.equal(plain:GetRunOnMasterVM(), false)
plain:SetPath("other.lua")
scene:UpdateAndCommitWaitAll()
check.equal(plain:GetPath(), "other.lua")

-- Values without an engine form raise, in either direction.
check.cases({
	{ name = "Set of a table", call = function() plain:Set("x", {}) end,
		message = "Error in vx::core::Script::Set (arg 3), the value has no engine type" },
	{ name = "Set of a function", call = function() plain:Set("x", print) end,
		message = "Error in vx::core::Script::Set (arg 3), the value has no engine type" },
	{ name = "Expose of a table", call = function() plain:Expose("x", {}) end,
		message = "Error in vx::core::Script::Expose (arg 3), the value has no engine type" },
	{ name = "Set without a value", call = function() plain:Set("x") end,
		message = "Error in vx::core::Script::Set expected 3..3 args, got 2" },
	{ name = "nil script", call = function() plain.GetPath(nil) end,
		message = "Error in vx::core::Script::GetPath (arg 1), expected 'vx::core::Script const *' got 'nil'" },
	{ name = "a node as the script", call = function() plain.IsInitialized(node) end,
		message = "Error in Script_IsInitialized (arg 1), expected 'vx::core::Script *' got 'vx::core::Node *'" },
	{ name = "two paths", call = function() vx.LogicScript("a", "b") end,
		message = prototypes("new_LogicScript", "vx::core::LogicScript::LogicScript(char const *)",
			"vx::core::LogicScript::LogicScript()") },
	{ name = "two render paths", call = function() vx.RenderScript("a", "b") end,
		message = prototypes("new_RenderScript", "vx::core::RenderScript::RenderScript(char const *)",
			"vx::core::RenderScript::RenderScript()") },
	{ name = "a table for the path", call = function() vx.LogicScript({}) end,
		message = "Error in vx::core::LogicScript::LogicScript (arg 1), expected 'char const *' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Parameter lists are plain objects; parameters reach scripts through GetParameters.
check.equal(swig_type(vx.ScriptParamList()), "vx::core::ScriptParamList *")
check.raises("attempt to call", vx.ScriptParam)

-- Script systems: the Lua one made by hand, answered as a ScriptSystem by the scene.
local system = vx.LuaSystem()
check.equal(swig_type(system), "vx::script::LuaSystem *")
check.equal(system:GetImplementationName(), "Lua")
check.equal(system:GetAspect(), "Script")
check.equal(system:GetExecutionContext(), vx.ScriptContextStandalone)
system:SetExecutionContext(vx.ScriptContextAll)
check.equal(system:GetExecutionContext(), -1)
system:SetExecutionContext(vx.ScriptContextEditor)
check.equal(system:GetExecutionContext(), 2)
local signal = system:GetScriptErrorSignal()
check.equal(swig_type(signal), "vx::Signal1< vx::core::ScriptError > *")
check.equal(signal:GetListenerCount(), 0)
system = nil
collectgarbage()
check.equal(signal:GetListenerCount(), 0, "the signal's box keeps its system alive")
local with_env = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
check.equal(with_env:Open(), true)
check.equal(with_env:Open(), false, "open already")
scene:AddSystem(with_env)
check.equal(swig_type(scene:GetSystem("Script")), "vx::core::ScriptSystem *", "its registered type")
with_env:NotifyEditorSetParameter(plain, "speed")
scene:UpdateAndCommitWaitAll()
with_env:Close()
check.equal(with_env:Open(), true, "open again after Close")
check.equal(swig_type(vx.LuaSystem(nil)), "vx::script::LuaSystem *")
check.cases({
	{ name = "new_LuaSystem", call = function() vx.LuaSystem(nil, nil) end,
		message = prototypes("new_LuaSystem", "vx::script::LuaSystem::LuaSystem(vx::core::ScriptEngineEnv *)",
			"vx::script::LuaSystem::LuaSystem()") },
	{ name = "a scene for the environment", call = function() vx.LuaSystem(scene) end,
		message = "Error in new_LuaSystem (arg 1), expected 'vx::core::ScriptEngineEnv *' got 'vx::core::Scene *'" },
	{ name = "nil script to notify", call = function() with_env:NotifyEditorSetParameter(nil, "x") end,
		message = "Error in vx::core::ScriptSystem::NotifyEditorSetParameter (arg 2), expected 'vx::core::Script *' got 'nil'" },
	{ name = "a text for the context", call = function() with_env:SetExecutionContext("all") end,
		message = "Error in vx::core::ScriptSystem::SetExecutionContext (arg 2), expected 'int' got 'string'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
scene:Dispose()

-- Script errors made by a script hold no component.
local made = vx.ScriptError()
check.equal(made:GetError(), "")
check.equal(made:GetComponent(), nil)

-- The engine environment: each front may be nil.
local env = vx.ScriptEngineEnv(nil, nil, nil)
check.equal(swig_type(env), "vx::core::ScriptEngineEnv *")
check.equal(env:GetRenderSystemAsync(), nil)
check.equal(env:GetRendererAsync(), nil)
check.equal(env:GetMixerAsync(), nil)
check.equal(env:GetClockDelta(), 0)
check.raises_exactly("Error in vx::core::ScriptEngineEnv::ScriptEngineEnv expected 3..3 args, got 0", vx.ScriptEngineEnv)

-- Mouse records: zero when made; an event's states are views into the event, which they keep alive.
local event = vx.MouseEvent()
check.equal({ event.type, event.state.buttons, event.state.x, event.last_state.wheel }, { 0, 0, 0, 0 })
local view = event.state
view.x = 3
check.equal(event.state.x, 3, "the view changes the event")
event = nil
collectgarbage()
collectgarbage()
view.y = 4
check.equal({ view.x, view.y }, { 3, 4 }, "the view kept its event")
local state = vx.MouseState()
state.buttons = vx.MouseEventLeftButton + vx.MouseEventMiddleButton
state.wheel = -2.5
local other = vx.MouseEvent()
other.last_state = state
state.buttons = 0
check.equal({ other.last_state.buttons, other.last_state.wheel }, { 5, -2.5 }, "assigning copies")
other.type = vx.MouseEventClick
check.equal(other.type, 2)
check.raises_exactly("number must not be negative", function() state.buttons = -1 end)
check.raises_exactly("number must not be negative", function() other.type = -1 end)

-- A second Lua machine.
local vm = vx.LuaVM()
check.equal(swig_type(vm), "vx::script::LuaVM *")
check.equal(vm:Execute("x = 1"), false, "not opened yet")
check.equal(vm:Open(), true)
check.equal(vm:Execute("x = 1"), true)
check.equal(vm:GetValue("x"), 1)
check.equal(vm:Execute("y = 'two'", "chunk"), true)
check.equal(vm:GetValue("y"), "two")
check.equal(vm:GetValue("nothing"), nil)
check.equal(vm:Execute("x = = 2"), false)
check.contains(vm:GetLastError(), "unexpected symbol")
check.equal(vm:Execute("return vx ~= nil and vx.Vector3 ~= nil"), true, "the engine module is bound")
check.raises("the value has no engine type", vm.GetValue, vm, "print")
check.raises("the value has no engine type", vm.GetValue, vm, "string")
check.equal(vm:Set("z", vx.ScriptObject()), false, "an empty handle stores nothing")
check.equal(vm:GetValue("z"), nil)
check.equal(vm:SetValue("z", 2.5), true)
check.equal(vm:GetValue("z"), 2.5)
check.equal(vm:SetValue("w", vx.Vector3(1, 2, 3)), true)
check.equal(vm:GetValue("w"), vx.Vector3(1, 2, 3))
check.raises("the value has no engine type", vm.SetValue, vm, "t", {})
check.raises("the value has no engine type", vm.SetValue, vm, "m", vm)
-- Values made in another machine: simple ones are copied, anything else gives nothing.
check.equal(vm:Get("x"), 1)
check.equal(vm:Get("y"), "two")
check.equal(select("#", vm:CreateTable()), 0)
check.equal(select("#", vm:CreateEnvironment()), 0)
check.equal(select("#", vm:CreateArray()), 0)
check.equal(select("#", vm:CreateNull()), 1)
check.equal(vm:Get(1, vx.ScriptObject()), nil)
check.equal(vm:GetValue("x", nil), 1, "nil addresses the globals")
check.equal(vm:Execute("_G['1'] = 'one'"), true)
check.equal(vm:Get(1, nil), "one", "without a handle a number is a name")
check.equal(vm:Execute("os.exit(3)"), false, "an exit ends only that machine's chunk")
vm:Close()
check.equal(vm:Execute("x = 2"), false, "closed")
check.raises("the value has no engine type", vm.GetValue, vm, "x")
check.equal(vm:Open(), true, "open again")
check.equal(vm:GetValue("x"), nil, "a new state")
check.cases({
	{ name = "VM_Execute", call = function() vm:Execute() end,
		message = prototypes("VM_Execute", "vx::script::VM::Execute(char const *,char const *)",
			"vx::script::VM::Execute(char const *)") },
	{ name = "VM_Get", call = function() vm:Get() end,
		message = prototypes("VM_Get", "vx::script::VM::Get(char const *,vx::script::Object const *)",
			"vx::script::VM::Get(char const *)", "vx::script::VM::Get(int,vx::script::Object const &)") },
	{ name = "VM_Set", call = function() vm:Set() end,
		message = prototypes("VM_Set",
			"vx::script::VM::Set(char const *,vx::script::Object const &,vx::script::Object const *)",
			"vx::script::VM::Set(char const *,vx::script::Object const &)",
			"vx::script::VM::Set(int,vx::script::Object const &,vx::script::Object const &)") },
	{ name = "VM_GetValue", call = function() vm:GetValue(1, 2, 3) end,
		message = prototypes("VM_GetValue", "vx::script::VM::GetValue(char const *,vx::script::Object const *)",
			"vx::script::VM::GetValue(char const *)", "vx::script::VM::GetValue(int,vx::script::Object const &)") },
	{ name = "VM_SetValue", call = function() vm:SetValue("x") end,
		message = prototypes("VM_SetValue",
			"vx::script::VM::SetValue(char const *,vx::TypeValue const &,vx::script::Object const *)",
			"vx::script::VM::SetValue(char const *,vx::TypeValue const &)",
			"vx::script::VM::SetValue(int,vx::TypeValue const &,vx::script::Object const &)") },
	{ name = "a table for the table", call = function() vm:Get("x", {}) end,
		message = "Error in vx::script::VM::Get (arg 3), expected 'vx::script::Object const *' got 'table'" },
	{ name = "nil machine", call = function() vm.Close(nil) end,
		message = "Error in vx::script::VM::Close (arg 1), expected 'vx::script::VM *' got 'nil'" },
	{ name = "LuaVM with a name", call = function() vx.LuaVM("name") end,
		message = "Error in vx::script::LuaVM::LuaVM expected 0..0 args, got 1" },
	{ name = "ScriptObject with a value", call = function() vx.ScriptObject(1) end,
		message = "Error in vx::script::Object::Object expected 0..0 args, got 1" },
	{ name = "GetLastError with an argument", call = function() vm:GetLastError(1) end,
		message = "Error in vx::script::LuaVM::GetLastError expected 1..1 args, got 2" },
}, function(case) check.raises_exactly(case.message, case.call) end)
vm:Close()
print("scene scripting classes are bound")
