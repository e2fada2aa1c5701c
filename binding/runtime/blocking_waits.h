#pragma once

// Waits a machine refuses: the scene's script machines may not wait for a future that is not
// ready, since the thread that would make it ready may itself be waiting for that machine.

#include <lua.hpp>

namespace vx::binding {

// True when the state (or the coroutine) belongs to a machine that refuses blocking waits.
bool RefusesBlockingWaits(lua_State *L);

// "Error in <name>, a scene script cannot wait for a future that is not ready (test it with
// is_ready or wait_for)", with the caller's position.
[[noreturn]] void RaiseRefusedWait(lua_State *L, const char *name);

} // namespace vx::binding
