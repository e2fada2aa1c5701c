// The engine core's functions in the "vx" namespace table.
#include "binding/core/core_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

const NamespaceRecord *const function_groups[] = {&frame_renderer_functions};

} // namespace

const NamespaceRecord core_part{.name = "vx", .parts = function_groups};

} // namespace vx::binding
