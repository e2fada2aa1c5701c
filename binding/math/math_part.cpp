// The math area's classes in the "vx" namespace table.
#include "binding/math/math_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {
    &vector3_class,
    // Matrix4, Color and Quaternion
    &matrix4_class,
    &color_class,
    &quaternion_class,
};

} // namespace

const NamespaceRecord math_part{.name = "vx", .classes = classes};

} // namespace vx::binding
