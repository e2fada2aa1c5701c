// The geometry area's classes and functions in the "vx" namespace table.
#include "binding/geometry/geometry_types.h"
#include "binding/module_parts.h"

namespace vx::binding {

// Both records are const, which would keep their names private to one file, so extern here and at
// the definition lets them link.
extern const NamespaceRecord geometry_functions_part;
extern const NamespaceRecord material_functions_part;

namespace {

// Each entry is the address of the record behind the reference, so the table copies no record.
ClassRecord *const classes[] = {&core_geometry_class,
                                &iso_surface_class,
                                &geometry_array_class,
                                &core_material_class,
                                &material_value_class,
                                &material_shader_value_class};
const NamespaceRecord *const parts[] = {&geometry_functions_part, &material_functions_part};

} // namespace

const NamespaceRecord geometry_part{.name = "vx", .classes = classes, .parts = parts};

} // namespace vx::binding
