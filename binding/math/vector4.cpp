// The Lua class Vector4: its constructors and fields, which the picture and font wrappers return.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using Vector4Class = Class<vx::Vector4,
    Constructors<Args<>, Args<float, float, float, float>>,
    Attribute<"x", &vx::Vector4::x>,
    Attribute<"y", &vx::Vector4::y>,
    Attribute<"z", &vx::Vector4::z>,
    Attribute<"w", &vx::Vector4::w>>;

} // namespace

ClassRecord& vector4_class = Vector4Class::record;

} // namespace vx::binding
