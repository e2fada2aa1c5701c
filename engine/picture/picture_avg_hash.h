#pragma once

#include <cstdint>

namespace vx {

class Picture;

// An 8 × 8 gray thumbnail reduced to one bit per pixel: set where the pixel is brighter than
// the thumbnail's mean. Bit k of word 0 is pixel k, bit k of word 1 pixel 32 + k, pixels in row order.
struct PictureAvgHash {
	uint32_t words[2] = {0, 0};

	// True when the hashes differ in at most tolerance bits (identical ones always agree).
	bool IsEquivalent(const PictureAvgHash &other, int tolerance = 0) const;
};

// The hash of the picture; zero when it cannot be shrunk and turned gray (empty pictures and
// formats without a resampling blit or a path to RGB8).
PictureAvgHash ComputePictureAvgHash(const Picture &picture);

} // namespace vx
