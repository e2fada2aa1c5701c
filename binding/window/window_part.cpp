// The window area's classes in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/window/window_types.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&window_class};

} // namespace

const NamespaceRecord window_part{.name = "vx", .classes = classes};

} // namespace vx::binding
