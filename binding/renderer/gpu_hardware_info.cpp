// The Lua class GpuHardwareInfo: the names the graphics API gives its device.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using H = gpu::HardwareInfo;

using GpuHardwareInfoClass = Class<H,
    Constructor<>,
    Attribute<"name", &H::name>,
    Attribute<"vendor", &H::vendor>>;

} // namespace

ClassRecord &gpu_hardware_info_class = GpuHardwareInfoClass::record;

} // namespace vx::binding
