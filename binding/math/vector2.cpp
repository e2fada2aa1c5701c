// The Lua class Vector2: its constructors and fields, which the picture and font wrappers return.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using Vector2Class = Class<vx::Vector2,
    Constructors<Args<>, Args<float, float>>,
    Attribute<"x", &vx::Vector2::x>,
    Attribute<"y", &vx::Vector2::y>>;

} // namespace

ClassRecord& vector2_class = Vector2Class::record;

} // namespace vx::binding
