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
    // Two-component vectors, Vector4, points, rectangles and Matrix3.
    &vector2_class, &ivector2_class, &vector4_class, &fpoint_class, &ipoint_class,
    &frect_class, &irect_class, &matrix3_class,
};

const NamespaceRecord* const parts[] = {&math_functions};

} // namespace

const NamespaceRecord math_part{.name = "vx", .classes = classes, .parts = parts};

} // namespace vx::binding
