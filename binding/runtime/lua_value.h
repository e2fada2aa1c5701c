#pragma once

// A parameter that takes any Lua value as it is, for bodies that read it themselves (its length,
// its text). The argument test accepts every value, nil included.

#include "binding/runtime/parameters.h"
#include "binding/runtime/type_text.h"

#include <lua.hpp>

namespace vx::binding {

struct LuaValue {
	lua_State *L;
	int index;
};

template <> struct TypeName<LuaValue> : Named<"lua_Object"> {};

template <> struct Param<LuaValue> : ReaderDefaults {
	using Storage = LuaValue;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static void Read(lua_State *L, int idx, Storage &s) { s = LuaValue{L, idx}; }
	static LuaValue Get(Storage &s) { return s; }
};

} // namespace vx::binding
