#include "engine/io/handle_segment.h"

#include "engine/io/seek_target.h"

#include <mutex>

namespace vx::io {

int HandleSegment::Seek(int64_t offset, SeekRef ref) {
	int64_t target;
	if (!SeekTarget(position, size, offset, ref, target))
		return -1;
	if (target < 0 || uint64_t(target) > size) {
		position = 0;
		return -1;
	}
	position = uint64_t(target);
	return 0;
}

// Moves the parent to the segment's position, runs the transfer of at most the bytes left in the
// range, and puts the parent back where it was.
template <class Transfer> size_t HandleSegment::AtParentPosition(size_t count, Transfer transfer) {
	if (!parent || position >= size)
		return 0;
	std::lock_guard<critical_section> guard(parent->lock);
	const int64_t saved = parent->Tell();
	size_t done = 0;
	if (parent->Seek(int64_t(offset + position), SeekStart) == 0) {
		const uint64_t left = size - position;
		done = transfer(count < left ? count : size_t(left));
		position += done;
	}
	parent->Seek(saved, SeekStart);
	return done;
}

size_t HandleSegment::Read(void *destination, size_t count) {
	return AtParentPosition(count, [&](size_t n) { return parent->Read(destination, n); });
}

size_t HandleSegment::Write(const void *source, size_t count) {
	return AtParentPosition(count, [&](size_t n) { return parent->Write(source, n); });
}

} // namespace vx::io
