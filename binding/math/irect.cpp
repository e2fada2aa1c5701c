// The Lua class iRect: its constructors and fields, which the picture and font wrappers return.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using iRectClass = Class<vx::iRect,
    Constructors<Args<>, Args<int, int, int, int>>,
    Attribute<"sx", &vx::iRect::sx>,
    Attribute<"sy", &vx::iRect::sy>,
    Attribute<"ex", &vx::iRect::ex>,
    Attribute<"ey", &vx::iRect::ey>>;

} // namespace

ClassRecord& irect_class = iRectClass::record;

} // namespace vx::binding
