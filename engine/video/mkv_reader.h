#pragma once

#include "engine/io/handle.h"

#include <webm/reader.h>

#include <cstdint>
#include <memory>

namespace vx {

// A movie file opened through the engine's filesystem, read by absolute position. It also serves
// libwebm's parser as its reader, whose Position() must be the absolute file offset since the
// parser reports frame positions from it.
class MkvReader : public webm::Reader {
public:
	MkvReader() = default;
	MkvReader(const MkvReader &) = delete;
	MkvReader &operator=(const MkvReader &) = delete;
	// Closes the file.
	~MkvReader() override;

	// -1 for a null path or when a file is already open; 0 when the file cannot be opened; else 1.
	int Open(const char *path);
	// Reads count bytes at the position: 0 when all of them arrived, -1 otherwise. A count of 0
	// succeeds even at the end; a position at or past the end fails.
	int Read(int64_t position, int64_t count, uint8_t *destination);
	// Writes the file size into whichever pointer is not null; -1 without a file.
	int Length(int64_t *total, int64_t *available) const;

	bool IsOpen() const { return handle != nullptr; }
	int64_t GetLength() const { return length; }
	// Where the parser reads next.
	void SetPosition(uint64_t value) { position = value; }

	// The parser's side.
	webm::Status Read(std::size_t num_to_read, std::uint8_t *buffer, std::uint64_t *num_actually_read) override;
	webm::Status Skip(std::uint64_t num_to_skip, std::uint64_t *num_actually_skipped) override;
	std::uint64_t Position() const override { return position; }

private:
	int64_t length = 0;
	std::unique_ptr<io::Handle> handle;
	uint64_t position = 0;
};

} // namespace vx
