#pragma once

#include "engine/io/handle.h"
#include "engine/io/read_window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vx::io {

// A host file descriptor with its own buffer: reads are served from a window of the file, small
// writes gather until they are flushed. It keeps its position itself and reads and writes at
// explicit offsets, so that telling and seeking cost no system call. A reading file never
// writes, a writing one never reads. Owns the descriptor.
//
// Only a regular file is used. Unless the opener already knows it has one, the type is asked of
// the system on first use, as stdio asks for its buffer size on the first read: an open that is
// only closed again costs no third system call. On anything else (a directory, a FIFO, a device)
// every operation fails from its first use, with one log line, and nothing waits.
class DescriptorFile {
public:
	static constexpr size_t buffer_size = 65536;
	static constexpr size_t first_fill = 4096;

	DescriptorFile(int descriptor, bool writing, bool known_regular = false)
	    : descriptor(descriptor), writing(writing), kind(known_regular ? Kind::Regular : Kind::Unknown) {}
	DescriptorFile(const DescriptorFile &) = delete;
	DescriptorFile &operator=(const DescriptorFile &) = delete;
	~DescriptorFile() { Close(); }

	bool IsOpen() const { return descriptor >= 0; }
	int Descriptor() const { return descriptor; }
	// Open on a regular file; asked of the system the first time when the opener did not know.
	bool IsRegular();
	// IsRegular, with a log line the first time a use is refused.
	bool Usable();
	// The position, or -1 when the file cannot be used.
	int64_t Tell();
	// A position before the start fails and leaves the position; one past the end is allowed.
	bool Seek(int64_t offset, SeekRef ref);
	size_t Read(void *destination, size_t count);
	// The whole block or nothing: count, or 0 when it cannot be taken. Once any written byte was
	// lost (a full disk, a size limit), every later write gives 0: what follows would land after a
	// hole.
	size_t Write(const void *source, size_t count);
	// Writes what is gathered; false when any byte written so far was lost.
	bool Flush();
	// Flushes and closes; false when any byte was lost.
	bool Close();
	// The name a failure is logged with, when the one the descriptor was opened by says less (a
	// replacement written aside names the file it replaces).
	void SetShownName(std::string name) { shown_name = std::move(name); }

private:
	enum class Kind : uint8_t { Unknown, Regular, Refused };

	bool MakeBuffer();
	// Writes what is gathered, whether or not the file was ever found usable.
	bool Drain();
	// The file's size, with the bytes still gathered here.
	bool Size(uint64_t &size) const;
	// Marks the written bytes lost; the first loss is logged with the system's reason.
	void Lose(int reason);

	int descriptor;
	bool writing;
	Kind kind;
	bool refusal_told = false;
	bool lost = false;
	std::string shown_name;
	uint64_t position = 0;
	// How much the next refill of the window reads: small at first, so that a file opened for a
	// few bytes copies no more than stdio would, then doubling up to the buffer.
	size_t fill = first_fill;
	std::unique_ptr<char[]> buffer; // made on first use: opening and closing touch no memory
	// Reading: the bytes read into the buffer. Writing: the bytes gathered there, from start.
	ReadWindow window;
};

} // namespace vx::io
