#pragma once

// Results shared by the io wrappers that hand a script a new blob.

#include "binding/runtime/results.h"
#include "engine/foundation/array.h"

#include <lua.hpp>

namespace vx::binding {

// Two results: whether the whole file loaded, and a new blob owned by Lua holding the bytes with
// its cursor at 0 (empty when the load failed, or when the blob could not hold them). The blob is
// made in place and handed to Lua as it is: a file of many megabytes is copied once from the
// loaded bytes and never again.
Pushed PushLoadedBlob(lua_State *L, bool loaded, const ByteArray &data);

} // namespace vx::binding
