#pragma once

#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx {

// A movie file opened through the engine's filesystem, read by absolute position; the demuxer hands
// it to the WebM parser as the parser's source.
class MkvReader {
public:
	MkvReader() = default;
	MkvReader(const MkvReader &) = delete;
	MkvReader &operator=(const MkvReader &) = delete;
	// Closes the file.
	~MkvReader();

	// -1 for a null path or when a file is already open; 0 when the file cannot be opened; else 1.
	int Open(const char *path);
	// Reads count bytes at the position: 0 when all of them arrived, -1 otherwise. A count of 0
	// succeeds even at the end; a position at or past the end fails.
	int Read(int64_t position, int64_t count, uint8_t *destination);
	// Writes the file size into whichever pointer is not null; -1 without a file.
	int Length(int64_t *total, int64_t *available) const;

	bool IsOpen() const { return handle != nullptr; }
	int64_t GetLength() const { return length; }
	// The parser's side: up to count bytes at the position, as many as one read of the file gives
	// (fewer near the end); 0 at or past the end and on failure.
	size_t ReadSome(uint64_t position, uint8_t *buffer, size_t count);

private:
	int64_t length = 0;
	std::unique_ptr<io::Handle> handle;
};

} // namespace vx
