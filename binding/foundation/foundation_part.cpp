// The foundation's classes in the "vx" namespace table.
#include "binding/foundation/foundation_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {&time_class, &clock_class, &shared_object_class, &string_signal_class};

} // namespace

const NamespaceRecord foundation_part{.name = "vx", .classes = classes};

} // namespace vx::binding
