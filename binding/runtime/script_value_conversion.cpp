/*
 * Registers both directions of conversion in a single call, Lua value to type value and back.
 */
#include "binding/runtime/script_value_conversion.h"

#include "binding/runtime/type_value_conversion.h"
#include "engine/script/lua_value_conversion.h"

namespace vx::script {

void InstallScriptValueConversion() {
	SetLuaValueConversion(LuaValueConversion{
	    .to_type_value = LuaToTypeValue,
	    .to_lua = TypeValueToLua,
	});
}

} // namespace vx::script
