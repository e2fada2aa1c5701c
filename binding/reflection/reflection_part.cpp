// The reflection area's classes and functions in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/reflection/reflection_types.h"

namespace vx::binding {
namespace {

// The addresses come through references defined in other units, so they are not constants here and
// the array may be filled only during start-up; another unit's static initialiser must not rely on
// it.
ClassRecord *const classes[] = {&type_registry_class,
                                &type_class,
                                &type_field_class,
                                &type_value_class,
                                &container_read_interface_class,
                                &container_write_interface_class,
                                &dictionary_read_interface_class,
                                &dictionary_write_interface_class};
const NamespaceRecord *const parts[] = {&type_registry_functions};

} // namespace

// GetTypeRegistry arrives through the nested record, which carries the same name "vx".
const NamespaceRecord reflection_part{.name = "vx", .classes = classes, .parts = parts};

} // namespace vx::binding
