#include "engine/script/lua_value_conversion.h"

namespace vx::script {
namespace {

// Set once at start-up, before any machine opens.
LuaValueConversion conversion;

} // namespace

void SetLuaValueConversion(const LuaValueConversion &value) { conversion = value; }

const LuaValueConversion &GetLuaValueConversion() { return conversion; }

} // namespace vx::script
