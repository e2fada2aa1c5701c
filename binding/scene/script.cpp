// The Lua classes Script, LogicScript and RenderScript: script components. Values cross through the
// engine's type values: nil, booleans, numbers, strings and bound objects; anything else (a table,
// a function) raises. The setters wait for the commit of whatever queue holds the component.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/lua_value.h"
#include "binding/runtime/type_value_conversion.h"
#include "binding/scene/script_types.h"

namespace vx::binding {
namespace {

using core::LogicScript;
using core::RenderScript;
using core::Script;

TypeValue EngineValue(LuaValue value, const char *name) {
	TypeValue converted;
	if (!script::LuaToTypeValue(value.L, converted, value.index)) {
		PushErrorString(value.L, "Error in %s (arg %d), the value has no engine type", name, value.index);
		RaiseTop(value.L);
	}
	return converted;
}

// Nil for an empty value; a value with no Lua form raises.
Pushed LuaForm(lua_State *L, const TypeValue &value, const char *name) {
	if (value.IsEmpty())
		lua_pushnil(L);
	else if (!script::TypeValueToLua(L, value)) {
		PushErrorString(L, "Error in %s, the value has no Lua form", name);
		RaiseTop(L);
	}
	return {1};
}

void Set(Script &script, const char *name, LuaValue value) {
	script.Set(name, EngineValue(value, "vx::core::Script::Set"));
}
void Expose(Script &script, const char *name, LuaValue value) {
	script.Expose(name, EngineValue(value, "vx::core::Script::Expose"));
}
Pushed Get(const Script &script, const char *name, lua_State *L) {
	return LuaForm(L, script.Get(name), "vx::core::Script::Get");
}
Pushed BlockingGet(const Script &script, const char *name, lua_State *L) {
	return LuaForm(L, script.BlockingGet(name), "vx::core::Script::BlockingGet");
}

// A new table of the parameters, each with a reference of its own.
Pushed Parameters(const Script &script, lua_State *L) {
	const core::ScriptParamList parameters = script.CopyParameters();
	lua_createtable(L, int(parameters.size()), 0);
	int key = 0;
	for (core::ScriptParam *parameter : parameters) {
		PushObject(L, parameter, Ownership::Auto);
		lua_rawseti(L, -2, ++key);
	}
	return {1};
}

// The environment is a table of the machine that runs the script: only that machine can give it.
Pushed Environment(const LogicScript &script, lua_State *L) {
	script::LuaVM *caller = script::LuaVM::FromState(L);
	lua_State *main = caller ? caller->GetState() : nullptr;
	if (!main || !caller->PushObject(script.GetEnv()))
		return {0};
	if (main != L)
		lua_xmove(main, L, 1);
	return {1};
}

using ScriptClass = Class<Script,
                          Method<"GetPath", &Script::GetPath>,
                          Method<"SetPath", &Script::SetPath>,
                          Method<"IsInitialized", &Script::IsInitialized>,
                          Method<"BlockingGet", &BlockingGet>,
                          Method<"Get", &Get>,
                          Method<"Set", &Set>,
                          Method<"Expose", &Expose>,
                          Method<"GetParameters", &Parameters>>;

using LogicScriptClass = Class<LogicScript,
                               Constructors<Args<const char *>, Args<>>,
                               Method<"GetRunOnMasterVM", &LogicScript::GetRunOnMasterVM>,
                               Method<"SetRunOnMasterVM", &LogicScript::SetRunOnMasterVM>,
                               Method<"GetEnv", &Environment>>;

using RenderScriptClass = Class<RenderScript, Constructors<Args<const char *>, Args<>>>;

} // namespace

ClassRecord *const script_component_classes[3] = {
    &ScriptClass::record, &LogicScriptClass::record, &RenderScriptClass::record};

} // namespace vx::binding
