// Runs the operations the input spells on one file through a buffering driver and through a path
// rewriter, each over files in memory, and on the same file of a plain memory driver. Every
// answer (bytes read, bytes written, positions, sizes, seeks, commits) and the content each file
// ends with must be the plain driver's.
#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/buffer_driver.h"
#include "engine/io/memory_driver.h"
#include "engine/io/rewriter_driver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Aborts rather than returning an error, so the fuzzer records the input as a crash, with the
// promise on stderr to tell which check failed.
[[noreturn]] void Broken(const char *promise) {
	std::fprintf(stderr, "layered driver broke its promise: %s\n", promise);
	std::abort();
}

void Expect(bool holds, const char *promise) {
	if (!holds)
		Broken(promise);
}

// A cursor over the input. Past the end Byte gives 0 and does not advance, so an operation cut
// short still decodes.
struct Input {
	const uint8_t *data;
	size_t size;
	size_t at = 0;

	bool Done() const { return at >= size; }
	uint8_t Byte() { return at < size ? data[at++] : 0; }
	uint16_t Short() { return uint16_t(Byte() | Byte() << 8); }
};

// The plain driver first; the path each driver is asked for names the same stored file.
struct Stack {
	vx::shared_ptr<vx::io::Driver> driver;
	const char *path;
	// Declared after the driver, so it is destroyed before the reference to the driver that opened
	// it is dropped.
	std::unique_ptr<vx::io::Handle> handle;
};

// A file that cannot be loaded reads as "(none)". The steps write only letters a to z, so no
// written content can pass for a missing file.
std::string Content(vx::io::Driver &driver, const char *path) {
	vx::ByteArray bytes;
	if (!driver.FileLoad(vx::string(path), bytes))
		return "(none)";
	return std::string(bytes.data(), bytes.count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Input in{data, size};
	vx::shared_ptr<vx::io::Memory> plain(new vx::io::Memory), under_buffer(new vx::io::Memory),
	    under_rewriter(new vx::io::Memory);
	// Both sizes lie in 1 to 64 (a byte of 64 gives 1), while a single transfer reaches 511 bytes,
	// so transfers often exceed the buffer.
	const uint32_t read_size = 1 + in.Byte() % 64, write_size = 1 + in.Byte() % 64;
	Stack stacks[] = {
	    {plain, "f", nullptr},
	    {new vx::io::Buffer(under_buffer.get(), read_size, write_size), "f", nullptr},
	    {new vx::io::Rewriter(under_rewriter.get(), "dir/%path%.x"), "f", nullptr},
	};
	// Where each memory driver holds the file, for reading it without the layer above: the
	// rewriter's pattern turns "f" into "dir/f.x".
	const char *stored[] = {"f", "f", "dir/f.x"};
	vx::io::Driver *unders[] = {plain.get(), under_buffer.get(), under_rewriter.get()};
	char buffer[512];
	for (int step = 0; step < 64 && !in.Done(); ++step) {
		const uint8_t op = in.Byte() % 8;
		const uint16_t amount = in.Short();
		std::string first_read;
		// An operation without an open handle leaves 0 for its stack, so all three agree when none
		// is open.
		int64_t answers[3] = {};
		for (int s = 0; s < 3; ++s) {
			Stack &stack = stacks[s];
			int64_t &answer = answers[s];
			switch (op) {
			case 0:
			case 1:
				// Closes the old handle first; the second reset alone would call Open while the
				// old one still existed.
				stack.handle.reset();
				stack.handle.reset(
				    stack.driver->Open(vx::string(stack.path), op ? vx::io::ModeRead : vx::io::ModeWrite));
				answer = stack.handle != nullptr;
				break;
			case 2: {
				if (!stack.handle)
					break;
				const size_t n = amount % sizeof(buffer);
				// The letter changes with the step, so bytes from a misplaced write show up in
				// later reads.
				std::memset(buffer, int('a' + step % 26), n);
				answer = int64_t(stack.handle->Write(buffer, n));
				break;
			}
			case 3: {
				if (!stack.handle)
					break;
				const size_t n = stack.handle->Read(buffer, amount % sizeof(buffer));
				answer = int64_t(n);
				// The plain driver runs first in each step, so its bytes are there for the other
				// two to match.
				if (s == 0)
					first_read.assign(buffer, n);
				else
					Expect(first_read == std::string(buffer, n), "a read gives the plain driver's bytes");
				break;
			}
			case 4:
				if (stack.handle)
					answer = stack.handle->Seek(int16_t(amount), vx::io::SeekRef(step % 3));
				break;
			case 5:
				if (stack.handle)
					answer = stack.handle->Tell();
				break;
			case 6:
				if (stack.handle)
					answer = int64_t(stack.handle->GetSize()) * 2 + stack.handle->IsEOF();
				break;
			default:
				if (stack.handle)
					answer = stack.handle->Commit();
				break;
			}
		}
		Expect(answers[1] == answers[0], "the buffering driver answers as the plain one");
		Expect(answers[2] == answers[0], "the rewriter answers as the plain one");
	}
	// All handles close before any content is compared, so data written out on closing counts too.
	for (Stack &stack : stacks)
		stack.handle.reset();
	const std::string content = Content(*unders[0], stored[0]);
	for (int s = 1; s < 3; ++s)
		Expect(Content(*unders[s], stored[s]) == content, "each file ends with the plain driver's content");
	return 0;
}
