#pragma once

#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>

namespace vx::io {

// A byte range of another handle, seen as a file of its own. Belongs to no driver; never closes
// its parent, which must outlive it. Every operation holds the parent's lock, and a read or write
// leaves the parent's position as it found it.
class HandleSegment : public Handle {
public:
	HandleSegment(Handle *parent, uint64_t offset, uint64_t size) : parent(parent), offset(offset), size(size) {}

	uint64_t GetSize() override { return size; }
	int64_t Tell() override { return int64_t(position); }
	// SeekEnd counts from the range's size. A position outside the range rewinds to 0 and fails.
	int Seek(int64_t offset, SeekRef ref = SeekCurrent) override;
	// Never past the end of the range.
	size_t Read(void *destination, size_t count) override;
	size_t Write(const void *source, size_t count) override;
	bool Commit() override { return parent && parent->Commit(); }

private:
	template <class Transfer> size_t AtParentPosition(size_t count, Transfer transfer);

	Handle *parent; // not owned
	uint64_t offset;
	uint64_t size;
	uint64_t position = 0;
};

} // namespace vx::io
