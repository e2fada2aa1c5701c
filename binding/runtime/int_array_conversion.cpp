/*
 * Converts between Lua tables and int arrays with raw access, so no metamethod runs. Reading
 * measures the table first, then allocates once and fills; count stays 0 unless every element
 * converts.
 */
#include "binding/runtime/int_array_conversion.h"

#include <new>

namespace vx::binding {

std::unique_ptr<int[]> ReadIntArray(lua_State *L, int idx, int &count) {
	count = 0;
	// The pushes below would shift a relative index: with 3 values on the stack, -1 becomes 3.
	// Pseudo-indices stay as they are.
	if (idx < 0 && idx > LUA_REGISTRYINDEX)
		idx = lua_gettop(L) + idx + 1;
	if (!lua_istable(L, idx)) {
		PushErrorString(L, "expected a table");
		return nullptr;
	}
	int size = 0;
	for (;; ++size) {
		lua_rawgeti(L, idx, size + 1);
		bool end = lua_isnil(L, -1);
		lua_pop(L, 1);
		if (end)
			break;
	}
	if (size == 0) {
		PushErrorString(L, "table appears to be empty");
		return nullptr;
	}
	std::unique_ptr<int[]> values(new (std::nothrow) int[size]);
	if (!values) {
		PushErrorString(L, "not enough memory");
		return nullptr;
	}
	for (int i = 0; i < size; ++i) {
		lua_rawgeti(L, idx, i + 1);
		// Numeric strings such as "12" pass this test too.
		bool number = lua_isnumber(L, -1);
		values[i] = TruncateNumber<int>(lua_tonumber(L, -1));
		lua_pop(L, 1);
		if (!number) {
			PushErrorString(L, "table must contain numbers");
			return nullptr;
		}
	}
	count = size;
	return values;
}

void PushIntArray(lua_State *L, const int *values, int count) {
	lua_createtable(L, count > 0 ? count : 0, 0);
	for (int i = 0; i < count; ++i) {
		lua_pushnumber(L, values[i]);
		lua_rawseti(L, -2, i + 1);
	}
}

} // namespace vx::binding
