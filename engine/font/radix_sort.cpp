/*
 * Sorts records by counting how often each value occurs in each of the four key bytes, then moving
 * them between two buffers, lowest byte first.
 */
#include "engine/font/radix_sort.h"

#include <cstring>
#include <utility>

namespace vx {

RadixRecord *RadixSort32(uint32_t count, RadixRecord *a, RadixRecord *b) {
	uint32_t histograms[4][256];
	std::memset(histograms, 0, sizeof(histograms));
	for (uint32_t i = 0; i < count; ++i)
		for (int byte = 0; byte < 4; ++byte)
			++histograms[byte][(a[i].key >> (8 * byte)) & 0xFF];
	// Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
	for (auto &histogram : histograms) {
		uint32_t sum = 0;
		for (uint32_t &bucket : histogram)
			sum += std::exchange(bucket, sum);
	}
	RadixRecord *from = a, *to = b;
	for (int byte = 0; byte < 4; ++byte) {
		for (uint32_t i = 0; i < count; ++i)
			to[histograms[byte][(from[i].key >> (8 * byte)) & 0xFF]++] = from[i];
		std::swap(from, to);
	}
	return a;
}

} // namespace vx
