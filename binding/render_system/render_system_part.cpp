// The render system's classes in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/render_system/render_system_types.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {&render_system_class, &render_technique_future_class, &render_system_async_class};

} // namespace

const NamespaceRecord render_system_part{.name = "vx", .classes = classes};

} // namespace vx::binding
