#pragma once

#include "engine/io/handle.h"

#include <cstdint>

namespace vx::io {

// The position a seek asks for on a file of the given size: the start, the current position or
// the size (SeekEnd), plus the offset. Saturates instead of overflowing. False for an unknown
// reference.
inline bool SeekTarget(uint64_t position, uint64_t size, int64_t offset, SeekRef ref, int64_t &target) {
	uint64_t base;
	switch (ref) {
	case SeekStart: base = 0; break;
	case SeekCurrent: base = position; break;
	case SeekEnd: base = size; break;
	default: return false;
	}
	const int64_t start = base > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(base);
	if (__builtin_add_overflow(start, offset, &target))
		target = offset < 0 ? INT64_MIN : INT64_MAX;
	return true;
}

// Moves the position to where the seek asks, clamped to 0 ... size. False for an unknown reference,
// with the position left as it was.
inline bool SeekClamped(uint64_t &position, uint64_t size, int64_t offset, SeekRef ref) {
	int64_t target;
	if (!SeekTarget(position, size, offset, ref, target))
		return false;
	position = target < 0 ? 0 : uint64_t(target) > size ? size : uint64_t(target);
	return true;
}

} // namespace vx::io
