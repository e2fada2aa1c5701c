// The math area's classes in the "vx" namespace table.
#include "binding/math/math_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {&vector3_class, &vector2_class, &ivector2_class, &vector4_class, &irect_class,
                                &frect_class};

} // namespace

const NamespaceRecord math_part{.name = "vx", .classes = classes};

} // namespace vx::binding
