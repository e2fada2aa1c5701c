#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::io {

// Bytes of a file held in memory, from file position start.
struct ReadWindow {
	const char *bytes = nullptr;
	uint64_t start = 0;
	size_t length = 0;
};

// Reads count bytes from file position at into out, serving what the window holds from memory.
// Reads of at least direct_from bytes go straight to the file through direct(position, out, n);
// smaller ones first move the window with refill(position), which answers false when nothing is
// left there. Answers the bytes read.
template <class Refill, class Direct>
size_t ReadThroughWindow(ReadWindow &window, uint64_t at, char *out, size_t count, size_t direct_from, Refill refill,
                         Direct direct) {
	size_t done = 0;
	while (done < count) {
		const uint64_t position = at + done;
		if (position >= window.start && position - window.start < window.length) {
			const size_t offset = size_t(position - window.start);
			const size_t n = window.length - offset < count - done ? window.length - offset : count - done;
			std::memcpy(out + done, window.bytes + offset, n);
			done += n;
			continue;
		}
		if (count - done >= direct_from) {
			const size_t n = direct(position, out + done, count - done);
			if (n == 0)
				break;
			done += n;
			continue;
		}
		if (!refill(position))
			break;
	}
	return done;
}

} // namespace vx::io
