// Script:Get of an exposed value and VM:GetValue of a machine's global from Lua: the bound methods
// against hand-written lua_CFunctions making the same engine call (the machine's under its lock)
// and pushing the value through the same conversion, alternated in one Lua state. The bound
// VM:GetValue also counts the machine as in use, which keeps it from being closed under the call:
// that bookkeeping is part of what is measured.

#include "../alternating_loops.h"
#include "binding/runtime/script_value_conversion.h"
#include "binding/runtime/type_value_conversion.h"
#include "engine/foundation/log.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/script.h"
#include "engine/script/vm.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

// The object of a bound box: its first word.
template <class T> T *BoxedObject(lua_State *L, int idx) { return *static_cast<T **>(lua_touserdata(L, idx)); }

int PushOrNil(lua_State *L, const vx::TypeValue &value) {
	if (value.IsEmpty() || !vx::script::TypeValueToLua(L, value))
		lua_pushnil(L);
	return 1;
}

int HandScriptGet(lua_State *L) {
	auto *script = BoxedObject<vx::core::LogicScript>(L, 1);
	return PushOrNil(L, script->Get(luaL_checkstring(L, 2)));
}

int HandGetValue(lua_State *L) {
	auto *vm = BoxedObject<vx::script::VM>(L, 1);
	const char *name = luaL_checkstring(L, 2);
	vm->Lock();
	const vx::TypeValue value = vm->GetValue(name);
	vm->Unlock();
	return PushOrNil(L, value);
}

lua_State *NewState() {
	static const bool done = [] {
		vx::SetLogSystem(new vx::log_system);
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		vx::core::RegisterSceneScriptTypes(registry);
		vx::core::RegisterNavigationTypes(registry);
		vx::script::InstallScriptValueConversion();
		return true;
	}();
	(void)done;
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "HandScriptGet", HandScriptGet);
	lua_register(L, "HandGetValue", HandGetValue);
	luaL_dostring(L, "script = vx.LogicScript('bench.lua') script:Expose('x', 5)"
	                 " vm = vx.LuaVM() assert(vm:Open()) assert(vm:Execute('x = 1'))");
	return L;
}

void Alternate(benchmark::State &state, const char *bound, const char *hand) {
	lua_State *L = NewState();
	RunAlternating(state, L, {{"bound", CountedLoop("", bound)}, {"hand", CountedLoop("", hand)}});
	luaL_dostring(L, "vm:Close()");
	lua_close(L);
}

void ScriptGet(benchmark::State &state) {
	Alternate(state, "s = s + script:Get('x')", "s = s + HandScriptGet(script, 'x')");
}
void VMGetValue(benchmark::State &state) {
	Alternate(state, "s = s + vm:GetValue('x')", "s = s + HandGetValue(vm, 'x')");
}

BENCHMARK(ScriptGet)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(VMGetValue)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
} // namespace bench
