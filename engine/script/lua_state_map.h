#pragma once

#include <cstdint>

struct lua_State;

// The process-wide table of open Lua states. Each opening gets a new generation number, so that a
// handle made in a closed state never touches a later state that happens to reuse its address.
namespace vx::script {

class LuaVM;

// Returns the opening's generation.
uint64_t AddOpenState(lua_State *L, LuaVM *machine);
void RemoveOpenState(lua_State *L);
LuaVM *FindOpenState(lua_State *L);

namespace detail {
bool LockOpenState(lua_State *L, uint64_t generation);
void UnlockOpenStates();
} // namespace detail

// Runs action(L) under the table's lock when the state is open in that generation; false
// otherwise. Closing waits for the action to end.
template <class Action> bool WithOpenState(lua_State *L, uint64_t generation, Action action) {
	if (!detail::LockOpenState(L, generation))
		return false;
	action(L);
	detail::UnlockOpenStates();
	return true;
}

} // namespace vx::script
