/*
 * Finds three packets in one laced run without copying: the results point into the caller's bytes
 * and are written only once every size has been checked.
 */
#include "engine/video/xiph_lacing.h"

namespace vx {

bool SplitXiphLacedHeaders(const uint8_t *bytes, size_t size, XiphPacket packets[3]) {
	if (!bytes || size < 1 || bytes[0] != 2)
		return false;
	size_t at = 1;
	size_t sizes[2] = {0, 0};
	for (size_t &packet_size : sizes) {
		for (;;) {
			if (at >= size)
				return false;
			// A size of 600 reads as 255, 255, 90, and one of exactly 255 as 255, 0.
			const uint8_t lace = bytes[at++];
			packet_size += lace;
			if (lace < 255)
				break;
		}
	}
	// The order matters: each subtraction is reached only after the tests before it have shown
	// that it cannot wrap below zero.
	if (sizes[0] == 0 || sizes[1] == 0 || sizes[0] > size - at || sizes[1] > size - at - sizes[0] ||
	    size - at - sizes[0] - sizes[1] == 0)
		return false;
	packets[0] = {bytes + at, sizes[0]};
	packets[1] = {bytes + at + sizes[0], sizes[1]};
	packets[2] = {bytes + at + sizes[0] + sizes[1], size - at - sizes[0] - sizes[1]};
	return true;
}

} // namespace vx
