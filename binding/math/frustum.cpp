// The Lua class Frustum: made by the math functions and handed back to them; scripts reach none
// of its fields.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {

ClassRecord &frustum_class = Class<Frustum, Constructor<>>::record;

} // namespace vx::binding
