/*
 * Turns a wrong stack height into a Lua error naming the wrapper.
 */
#include "binding/runtime/stack_guard.h"

#include "binding/runtime/errors.h"

namespace vx::binding {

void CheckStackBalance(lua_State *L, int arguments, int results, const char *name) {
	int top = lua_gettop(L);
	// A negative results always fails, even if the sum equals top.
	if (results >= 0 && top == arguments + results)
		return;
	PushErrorString(L, "Unbalanced Lua stack in %s: %d values for %d arguments and %d results", name, top, arguments,
	                results);
	RaiseTop(L);
}

} // namespace vx::binding
