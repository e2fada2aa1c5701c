/*
 * Shrinks a private copy of a picture to 64 gray pixels, sets a bit for each one above their mean,
 * and compares two such hashes by counting differing bits.
 */
#include "engine/picture/picture_avg_hash.h"

#include "engine/picture/picture.h"

#include <bit>

namespace vx {

bool PictureAvgHash::IsEquivalent(const PictureAvgHash &other, int tolerance) const {
	const int differing = std::popcount(words[0] ^ other.words[0]) + std::popcount(words[1] ^ other.words[1]);
	// The equality test lets identical hashes agree even under a negative tolerance.
	return differing == 0 || differing <= tolerance;
}

PictureAvgHash ComputePictureAvgHash(const Picture &picture) {
	constexpr unsigned kSide = 8, kCount = kSide * kSide;
	PictureAvgHash hash;
	Picture thumbnail(picture);
	// Gray8 can be reached only from RGB8 or BGR8, hence the two conversions.
	if (!thumbnail.Resize(kSide, kSide, Picture::Bilinear) || !thumbnail.Convert(Picture::RGB8) ||
	    !thumbnail.Convert(Picture::Gray8) || thumbnail.GetBufferSize() != kCount)
		return hash;
	const uint8_t *gray = thumbnail.GetData();
	unsigned sum = 0;
	for (unsigned i = 0; i < kCount; ++i)
		sum += gray[i];
	const unsigned mean = sum >> 6;
	for (unsigned i = 0; i < kCount; ++i)
		if (gray[i] > mean)
			hash.words[i / 32] |= uint32_t(1) << (i % 32);
	return hash;
}

} // namespace vx
