// The Lua class iVector2: its constructors and fields, which the picture and font wrappers return.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using iVector2Class = Class<vx::iVector2,
    Constructors<Args<>, Args<int, int>>,
    Attribute<"x", &vx::iVector2::x>,
    Attribute<"y", &vx::iVector2::y>>;

} // namespace

ClassRecord& ivector2_class = iVector2Class::record;

} // namespace vx::binding
