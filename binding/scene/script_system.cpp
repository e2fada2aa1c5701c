// The Lua classes ScriptSystem and LuaSystem: the scene system that runs script components, and its
// Lua implementation, which a script makes for a scene it builds and opens before the scene's first
// update. A system is never closed under a script of its own that is running.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/scene/script_types.h"
#include "binding/script/script_types.h"

#include <cstdint>

namespace vx::binding {
namespace {

using core::ScriptSystem;
using script::LuaSystem;

// As a signed 32-bit number: ScriptContextAll reads -1.
int ExecutionContext(const ScriptSystem &system) { return int32_t(system.GetExecutionContext()); }
void SetExecutionContext(ScriptSystem &system, int context) {
	system.SetExecutionContext(core::ScriptExecutionContext(uint32_t(context)));
}

void NotifyEditorSetParameter(ScriptSystem &system, core::Script &component, const char *name) {
	system.NotifyEditorSetParameter(&component, name);
}

// The system's own signal: its box keeps the system's box (argument 1) alive.
Pushed ScriptErrorSignal(ScriptSystem &system, lua_State *L) {
	PushMemberReference(L, &system.GetScriptErrorSignal(), TypeOf<ScriptSystem::ScriptErrorSignal>(), 1);
	return {1};
}

// Whether one of the Lua system's machines runs code now (a script of the system calling in).
bool RunsCode(ScriptSystem &system) {
	auto *lua = dynamic_cast<LuaSystem *>(&system);
	if (!lua)
		return false;
	auto running = [](script::LuaVM &vm) {
		vm.Lock();
		const bool idle = IsMachineIdle(vm);
		vm.Unlock();
		return !idle;
	};
	for (uint32_t i = 0; i < lua->GetLogicCount(); ++i)
		if (running(lua->GetLogicContext(i).machine))
			return true;
	return running(lua->GetRenderContext().machine);
}

void Close(ScriptSystem &system, lua_State *L) {
	if (RunsCode(system)) {
		PushErrorString(L, "Error in vx::core::ScriptSystem::Close, a script of the system is running");
		RaiseTop(L);
	}
	system.Close();
}

using ScriptSystemClass =
    Class<ScriptSystem,
          Method<"GetImplementationName", &ScriptSystem::GetImplementationName>,
          Method<"GetExecutionContext", &ExecutionContext>,
          Method<"SetExecutionContext", &SetExecutionContext>,
          Method<"NotifyEditorSetParameter", &NotifyEditorSetParameter, Spell<1, "vx::core::Script *">>,
          Method<"GetScriptErrorSignal", &ScriptErrorSignal>,
          Method<"Open", &ScriptSystem::Open>,
          Method<"Close", &Close>>;

// One logic machine per physical core but one, without an engine environment.
LuaSystem *NewLuaSystem() { return new LuaSystem(nullptr); }

using LuaSystemClass = Class<LuaSystem, Constructors<Args<core::ScriptEngineEnv *>, Form<&NewLuaSystem>>>;

} // namespace

ClassRecord *const script_system_classes[2] = {&ScriptSystemClass::record, &LuaSystemClass::record};

} // namespace vx::binding
