#pragma once

// The numbers of a Lua table read into floats as fast as the table's own storage allows: element i
// gives what lua_rawgeti then lua_tonumber give (numbers and numeric strings convert, anything else
// is 0), cut to float.

#include <cstdint>
#include <lua.hpp>

namespace vx::binding {

// Finds, once per process, how this LuaJIT lays a table out. It makes probe tables, so the
// collector may run and finalizers with it: a caller that holds a pointer Lua code could make
// dangle calls it before taking that pointer. ReadFloatElements calls it too.
void PrepareFloatElements(lua_State *L);

// Elements 1 to count of the table at idx (any valid index) as count floats from out, which need
// not be aligned for floats.
void ReadFloatElements(lua_State *L, int idx, void *out, uint32_t count);

// The same, one lua_rawgeti and one lua_tonumber per element: the rule the fast read must match.
void ReadFloatElementsOneByOne(lua_State *L, int idx, void *out, uint32_t count);

} // namespace vx::binding
