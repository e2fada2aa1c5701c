#pragma once

// The engine core's functions of the "vx" namespace table.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_record.h"

namespace vx::binding {

extern const NamespaceRecord frame_renderer_functions;

} // namespace vx::binding
