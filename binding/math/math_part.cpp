// The math area's classes in the "vx" namespace table.
#include "binding/math/math_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {
    &vector3_class,
    // Matrix4, Color and Quaternion
    &matrix4_class,
    &color_class,
    &quaternion_class,
    // Two-component vectors, Vector4, points, rectangles and Matrix3.
    &vector2_class,
    &ivector2_class,
    &vector4_class,
    &fpoint_class,
    &ipoint_class,
    &frect_class,
    &irect_class,
    &matrix3_class,
    // Boxes, Matrix44, frusta, the oriented box, the math arrays and the noise generator.
    &min_max_class,
    &matrix44_class,
    &frustum_class,
    &frustum_planes_class,
    &obb_class,
    math_array_classes[0],
    math_array_classes[1],
    math_array_classes[2],
    math_array_classes[3],
    math_array_classes[4],
    math_array_classes[5],
    &fast_noise_class,
};

const NamespaceRecord *const function_groups[] = {&math_functions};

} // namespace

const NamespaceRecord math_part{.name = "vx", .classes = classes, .parts = function_groups};

} // namespace vx::binding
