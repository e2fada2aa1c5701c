#pragma once

// Small helpers of the searches through metatables, shared by the instance metatables
// (class_metatables.cpp) and the namespace tables (namespace_tables.cpp).

#include "binding/runtime/raw_fields.h"

#include <initializer_list>

#include <lua.hpp>

namespace vx::binding {

// Walks over bases stop here: a longer chain can only be a cycle.
inline constexpr int kMaxBaseDepth = 32;

// Calls the function on top with the given values below it taken as arguments (n values).
inline void CallWith(lua_State *L, int n, int results) { lua_call(L, n, results); }

// When the value on top is a C function, calls it with copies of the values at `arguments`, leaving
// its `results`; otherwise pops it.
inline bool CallIfCFunction(lua_State *L, std::initializer_list<int> arguments, int results) {
	if (!lua_iscfunction(L, -1)) {
		lua_pop(L, 1);
		return false;
	}
	for (int index : arguments)
		lua_pushvalue(L, index);
	CallWith(L, int(arguments.size()), results);
	return true;
}

// Pushes metatable[field][value at key] (nil when either is missing).
inline void PushEntry(lua_State *L, int metatable, const char *field, int key) {
	RawGetField(L, metatable, field);
	if (lua_istable(L, -1)) {
		lua_pushvalue(L, key);
		lua_rawget(L, -2);
		lua_remove(L, -2);
	} else {
		lua_pop(L, 1);
		lua_pushnil(L);
	}
}

} // namespace vx::binding
