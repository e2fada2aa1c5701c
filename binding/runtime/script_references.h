#pragma once

// References a script takes on shared objects by hand (add_ref / remove_ref). Each Lua state
// keeps its own tally, so that a script can only release what it took: the reference held by a
// box belongs to the collector and the engine's own references stay out of the script's reach.
// The references still held when the state closes are released then.

#include "engine/foundation/shared_object.h"

#include <cstdint>
#include <lua.hpp>

namespace vx::binding {

void AddScriptReference(lua_State *L, shared_object &object);
// False, with nothing released, when the script of L holds no reference of its own on the object.
bool RemoveScriptReference(lua_State *L, shared_object &object);
int64_t ScriptReferenceCount(lua_State *L, const shared_object &object);

} // namespace vx::binding
