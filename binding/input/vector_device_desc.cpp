// The Lua class VectorDeviceDesc: a list of device descriptions, which scripts only make and drop.
#include "binding/input/input_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using Descs = vector<input::DeviceDesc>;

using VectorDeviceDescClass = Class<Descs, Constructor<>, Destructor<&DeleteValue<Descs>>>;

} // namespace

ClassRecord &vector_device_desc_class = VectorDeviceDescClass::record;

} // namespace vx::binding
