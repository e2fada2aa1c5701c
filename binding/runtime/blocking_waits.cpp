/*
 * Tells whether a Lua state's VM refuses blocking waits, and raises the Lua error for a wait that
 * was refused.
 */
#include "binding/runtime/blocking_waits.h"

#include "binding/runtime/errors.h"
#include "engine/script/lua_vm.h"

namespace vx::binding {

bool RefusesBlockingWaits(lua_State *L) {
	const script::LuaVM *vm = script::LuaVM::FromState(L);
	// A state without a LuaVM refuses nothing.
	return vm && vm->RefusesBlockingWaits();
}

void RaiseRefusedWait(lua_State *L, const char *name) {
	PushErrorString(L,
	                "Error in %s, a scene script cannot wait for a future that is not ready (test it with "
	                "is_ready or wait_for)",
	                name);
	RaiseTop(L);
}

} // namespace vx::binding
