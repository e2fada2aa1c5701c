// Module functions of the filesystem area.
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "engine/io/core_resources.h"

namespace vx::binding {
namespace {

using Members = NamespaceMembers<Function<"vx::MountInternalCoreResources", &vx::MountInternalCoreResources>>;

} // namespace

const NamespaceRecord filesystem_functions{.name = "vx", .functions = Members::functions};

} // namespace vx::binding
