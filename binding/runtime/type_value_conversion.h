#pragma once

// The one bridge between Lua values and engine type values: script machines exchange globals,
// parameters and call results through it.

#include "engine/reflection/type_value.h"

#include <lua.hpp>

namespace vx::script {

// nil gives "none", booleans "bool", numbers (and number strings) "int" when the value survives a
// float and int round trip, else "float", other strings "vx::string", boxes of the module their
// object's registered type (or, with a type name, the object cast to that type). False for any
// other value or a box that does not convert.
bool LuaToTypeValue(lua_State *L, TypeValue &destination, int idx, const char *type_name = nullptr);

// Pushes one value: basic types as Lua values, enumerations as numbers, engine objects as boxes of
// their bound class owned by Lua (a new reference for shared objects, else a copy). False, pushing
// nothing, for an empty value or a type without a bound class.
bool TypeValueToLua(lua_State *L, const TypeValue &value);

// The object of the box at idx seen as an object of the registered type wanted: the box's own
// registered type (named by the last spelling of its display name) must be that type or derive
// from it. Null for nil, values that are not boxes, boxes whose object is gone and unrelated types.
void *BoxObjectAsType(lua_State *L, int idx, const Type *wanted);

} // namespace vx::script
