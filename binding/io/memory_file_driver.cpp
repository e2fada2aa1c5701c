// The Lua class MemoryFileDriver: files held in memory, for as long as the driver lives.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using MemoryFileDriverClass = Class<io::Memory,
    Constructors<Args<>>>;

} // namespace

ClassRecord& memory_file_driver_class = MemoryFileDriverClass::record;

} // namespace vx::binding
