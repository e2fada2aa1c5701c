// The Lua class FileDriver: the common face of every file driver. Drivers are shared objects: a
// Lua value holds one reference, and every mount holds its own, so a mounted driver outlives it.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using D = io::Driver;

using FileDriverClass = Class<D,
    Method<"GetCaps", &D::GetCaps>>;

} // namespace

ClassRecord& file_driver_class = FileDriverClass::record;

} // namespace vx::binding
