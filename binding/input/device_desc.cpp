// The Lua class DeviceDesc: the id and display name of one input device.
#include "binding/input/input_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using input::DeviceDesc;

const string &GetId(DeviceDesc &desc) { return desc.id; }
const string &GetName(DeviceDesc &desc) { return desc.name; }

using DeviceDescClass = Class<DeviceDesc, Constructor<>, Method<"GetId", &GetId>, Method<"GetName", &GetName>>;

} // namespace

ClassRecord &device_desc_class = DeviceDescClass::record;

} // namespace vx::binding
