#pragma once

// Debug builds check that every wrapper leaves exactly its results above its arguments.

#include <lua.hpp>

namespace vx::binding {

// Raises "Unbalanced Lua stack in %s: ..." when the stack does not hold arguments + results values.
void CheckStackBalance(lua_State *L, int arguments, int results, const char *name);

} // namespace vx::binding
