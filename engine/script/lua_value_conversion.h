#pragma once

#include "engine/reflection/type_value.h"

struct lua_State;

namespace vx::script {

// How machines turn Lua values into engine type values and back. The binding runtime, which knows
// the bound classes, plugs its conversions in at start-up; until then no value converts.
struct LuaValueConversion {
	// False when the value at the index does not convert (to the named type, when one is given).
	bool (*to_type_value)(lua_State *L, TypeValue &destination, int index, const char *type_name) = nullptr;
	// Pushes one value; false, pushing nothing, when it does not convert.
	bool (*to_lua)(lua_State *L, const TypeValue &value) = nullptr;
};

void SetLuaValueConversion(const LuaValueConversion &conversion);
const LuaValueConversion &GetLuaValueConversion();

} // namespace vx::script
