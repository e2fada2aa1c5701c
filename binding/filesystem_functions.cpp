// Module functions of the filesystem area.
#include "binding/module_parts.h"
#include "binding/runtime/wrapper.h"
#include "engine/io/core_resources.h"

namespace vx::binding {
namespace {

inline constexpr Fn mount_internal_core_resources{"vx::MountInternalCoreResources", "MountInternalCoreResources",
                                                  &vx::MountInternalCoreResources};

const MethodEntry functions[] = {
    {"MountInternalCoreResources", Wrap<mount_internal_core_resources>},
};

} // namespace

const NamespaceRecord filesystem_functions{.name = "vx", .functions = functions};

} // namespace vx::binding
