/*
 * Finds or builds the class registry table of a Lua state, and looks up instance metatables, which
 * are keyed by record address directly in the Lua registry.
 */
#include "binding/runtime/class_registry.h"

#include "binding/runtime/module_keys.h"
#include "binding/runtime/raw_fields.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>

namespace vx::binding {

void GetClassRegistry(lua_State *L, std::size_t classes) {
	if (PushKeptClassRegistry(L))
		return;
	RawGetField(L, LUA_REGISTRYINDEX, kClassRegistryField);
	if (lua_istable(L, -1))
		return;
	lua_pop(L, 1);
	// Made at the size it will have, with ".library", so that it never grows while filled.
	lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(classes + 1, INT_MAX)));
	// An absolute index, since the pushes below shift relative ones.
	int registry = lua_gettop(L);
	lua_createtable(L, 0, 1);
	lua_createtable(L, 0, static_cast<int>(std::size(kInheritableMetamethods)) + 1);
	for (const char *name : kInheritableMetamethods) {
		lua_pushboolean(L, 1);
		RawSetField(L, -2, name);
	}
	// Present but false, unlike the names above; it takes the extra slot reserved.
	lua_pushboolean(L, 0);
	RawSetField(L, -2, "__gc");
	RawSetField(L, -2, "inheritable_metamethods");
	RawSetField(L, registry, ".library");
	// The store consumes this copy, leaving the table itself pushed for the caller.
	lua_pushvalue(L, registry);
	RawSetField(L, LUA_REGISTRYINDEX, kClassRegistryField);
}

void PushClassMetatable(lua_State *L, const ClassRecord *record) {
	// The cast only satisfies Lua's non-const parameter; the address serves purely as key.
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	lua_rawget(L, LUA_REGISTRYINDEX);
}

} // namespace vx::binding
