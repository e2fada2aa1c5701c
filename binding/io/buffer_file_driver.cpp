// The Lua class BufferFileDriver: reads of another driver's files served from a buffer, in
// windows of the read buffer size. It holds a reference on the driver it buffers.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

#include <algorithm>

namespace vx::binding {
namespace {

using B = io::Buffer;

// Capped before they narrow to the engine's 32-bit sizes. No driver without an inner one.
B *NewSized(io::Driver *inner, uint64_t read_size, uint64_t write_size) {
	if (!inner)
		return nullptr;
	return new B(inner,
	             uint32_t(std::min<uint64_t>(read_size, B::max_buffer_size)),
	             uint32_t(std::min<uint64_t>(write_size, B::max_buffer_size)));
}
B *NewReadSized(io::Driver *inner, uint64_t read_size) { return NewSized(inner, read_size, 4096); }
B *NewBuffer(io::Driver *inner) { return NewSized(inner, 4096, 4096); }

using Size = Spell<1, "size_t">;
using BufferFileDriverClass =
    Class<B, Constructors<Form<&NewSized, Size, Spell<2, "size_t">>, Form<&NewReadSized, Size>, Form<&NewBuffer>>>;

} // namespace

ClassRecord &buffer_file_driver_class = BufferFileDriverClass::record;

} // namespace vx::binding
