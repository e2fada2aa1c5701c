// The Lua class MemoryFileDriver: files held in memory, for as long as the driver lives.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

namespace vx::binding {
namespace {

// The names of all files, in the order they were created.
array<string> GetToc(io::Memory &driver) {
	array<string> names;
	driver.GetToc(names);
	return names;
}

using MemoryFileDriverClass = Class<io::Memory, Constructors<Args<>>, Method<"GetToc", &GetToc>>;

} // namespace

ClassRecord &memory_file_driver_class = MemoryFileDriverClass::record;

} // namespace vx::binding
