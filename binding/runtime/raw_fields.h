#pragma once

// Fields of Lua tables read and written raw (no metamethods), by name, at indices that may be
// relative to the top.

#include <lua.hpp>

namespace vx::binding {

inline int AbsIndex(lua_State *L, int idx) {
	return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

inline void RawGetField(lua_State *L, int table, const char *name) {
	table = AbsIndex(L, table);
	lua_pushstring(L, name);
	lua_rawget(L, table);
}

inline void RawSetField(lua_State *L, int table, const char *name) {
	table = AbsIndex(L, table);
	lua_pushstring(L, name);
	lua_insert(L, -2);
	lua_rawset(L, table);
}

inline void RawSetFunction(lua_State *L, int table, const char *name, lua_CFunction function) {
	table = AbsIndex(L, table);
	lua_pushcfunction(L, function);
	RawSetField(L, table, name);
}

} // namespace vx::binding
