// The Lua class fRect: its constructors and fields, which the picture and font wrappers return.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using fRectClass = Class<vx::fRect,
    Constructors<Args<>, Args<float, float, float, float>>,
    Attribute<"sx", &vx::fRect::sx>,
    Attribute<"sy", &vx::fRect::sy>,
    Attribute<"ex", &vx::fRect::ex>,
    Attribute<"ey", &vx::fRect::ey>>;

} // namespace

ClassRecord& frect_class = fRectClass::record;

} // namespace vx::binding
