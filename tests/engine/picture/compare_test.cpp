/*
 * Checks two ways of asking whether pictures are alike. Picture::Compare demands equal size and
 * format and then lets channels differ by a threshold, which is scaled to the channel's integer
 * range or, for float channels, used as it is. ComputePictureAvgHash reduces a picture to 64 bits
 * in two words, and IsEquivalent counts the bits in which two hashes differ. The Compare tests
 * mostly change a byte, a bit or a pixel of a copy and state whether it still agrees.
 */
#include "engine/picture/picture.h"
#include "engine/picture/picture_avg_hash.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vx {
namespace {

using test::FormatName;

TEST(Compare, SizesAndFormatsMustMatch) {
	Picture a(3, 3, Picture::RGBA8), b(3, 3, Picture::RGBA8);
	a.ClearRGBA(0, 0, 0, 1);
	b.ClearRGBA(0, 0, 0, 1);
	EXPECT_TRUE(a.Compare(b));
	// The threshold of 100 exceeds any 8-bit channel difference, so these refusals come from the
	// size or format alone. Two default-constructed pictures do not compare equal, whereas two
	// with a format and no pixels do.
	EXPECT_FALSE(a.Compare(Picture(3, 4, Picture::RGBA8), 100));
	EXPECT_FALSE(a.Compare(Picture(4, 3, Picture::RGBA8), 100));
	Picture converted(b);
	ASSERT_TRUE(converted.Convert(Picture::BGRA8));
	EXPECT_FALSE(a.Compare(converted, 100));
	EXPECT_FALSE(Picture().Compare(Picture()));
	for (Picture::Format format : test::kAllFormats)
		EXPECT_TRUE(Picture(0, 3, format).Compare(Picture(0, 3, format))) << FormatName(format);
}

// Pictures of two pixels that differ by delta in one byte of the second pixel's channel.
struct Case {
	Picture::Format format;
	unsigned channel_offset; // byte offset in the pixel of the changed channel (16 bits: low byte)
	int delta;
	float threshold;
	bool equal;
};

TEST(Compare, ThresholdInChannelUnits) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Integer thresholds are scaled by 256 or 65536, their sign is dropped, and a difference equal
	// to the limit passes: 0.5 * 256 = 128 accepts a change of 128, and 0.005 * 256 = 1.28 accepts
	// 1 but not 2. A huge threshold accepts, NaN does not. Adding 1 to an opaque alpha byte wraps
	// 255 to 0, a difference of 255, which 0.9 * 256 = 230.4 still refuses.
	const Case cases[] = {
	    {Picture::RGB8, 1, 1, 0, false},
	    {Picture::RGB8, 1, 1, 0.00390625f, true},
	    {Picture::RGB8, 1, 1, 0.005f, true},
	    {Picture::RGB8, 1, 2, 0.005f, false},
	    {Picture::RGB8, 0, 127, 2.0f, true},
	    {Picture::RGB8, 0, -128, 0.5f, true},
	    {Picture::RGB8, 0, -128, 0.49f, false},
	    {Picture::RGB8, 1, 2, -0.0079f, true},
	    {Picture::RGBA8, 3, 1, 0, false},
	    {Picture::ABGR8, 1, 1, 0.00390625f, true},
	    {Picture::ABGR8, 0, 1, 0.9f, false},
	    {Picture::RGB565, 0, 1, 0, false},
	    {Picture::RGB16, 0, 1, 1.0f / 65536, true},
	    {Picture::RGB16, 0, 2, 1.0f / 65536, false},
	    {Picture::RGBA16, 6, 1, 0, false},
	    {Picture::RGBA16, 6, 1, 1e30f, true},
	    {Picture::RGB8, 0, 1, 1e30f, true},
	    {Picture::RGB8, 0, 1, -1e30f, true},
	    {Picture::RGB8, 0, 1, nan, false},
	    {Picture::Gray8, 0, 1, 0, false},
	    {Picture::Gray8, 0, 1, 0.00390625f, true},
	    {Picture::Gray16, 0, 1, 1.0f / 65536, true},
	    {Picture::Gray16, 1, 1, 1.0f / 65536, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << FormatName(c.format) << " +" << c.delta << " @" << c.channel_offset
		                                << " t=" << c.threshold);
		Picture a(2, 1, c.format);
		a.ClearRGBA(0.5f, 0.25f, 0.125f, 1);
		Picture b(a);
		uint8_t *byte = b.GetPixelAddress(1, 0) + c.channel_offset;
		*byte = uint8_t(*byte + c.delta);
		EXPECT_EQ(a.Compare(b, c.threshold), c.equal);
		EXPECT_EQ(b.Compare(a, c.threshold), c.equal);
	}
}

TEST(Compare, PackedBit15IsNotPartOfTheColour) {
	Picture a(1, 1, Picture::RGB555);
	const uint16_t word = 0x1234;
	std::memcpy(a.GetData(), &word, 2);
	Picture b(a);
	// 0x1234 and 0x9234 hold the same three 5-bit channels; only the top bit differs, which
	// Convert reads as alpha but Compare ignores.
	const uint16_t flagged = word | 0x8000;
	std::memcpy(b.GetData(), &flagged, 2);
	EXPECT_TRUE(a.Compare(b));
}

TEST(Compare, IdenticalPicturesOfEveryFormatAgree) {
	for (Picture::Format format : test::kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture a(3, 2, format);
		a.ClearRGBA(0.5f, 0.75f, 0.25f, 0.5f);
		a.PutPixelRGBA(1, 1, 0, 1, 0.5f, 1);
		EXPECT_TRUE(a.Compare(Picture(a)));
		Picture b(a);
		b.PutPixelRGBA(2, 1, 1, 0, 1, 1);
		EXPECT_FALSE(a.Compare(b));
	}
}

TEST(Compare, FloatChannelsUseTheThresholdUnscaled) {
	Picture a(1, 1, Picture::RGBAF);
	a.ClearRGBA(0.5f, 0.5f, 0.5f, 1);
	Picture b(1, 1, Picture::RGBAF);
	b.ClearRGBA(0.5f, 0.75f, 0.5f, 1);
	EXPECT_FALSE(a.Compare(b, 0.2f));
	EXPECT_TRUE(a.Compare(b, 0.25f));
	// A NaN agrees only with the same bytes.
	Picture n(1, 1, Picture::GrayF);
	n.ClearRGBA(std::nanf(""), 0, 0, 1);
	// NaN is unequal to itself under float comparison, so identical bytes have to be accepted
	// separately; otherwise a copy would differ from its original.
	EXPECT_TRUE(n.Compare(Picture(n)));
	Picture zero(1, 1, Picture::GrayF);
	zero.ClearRGBA(0, 0, 0, 1);
	EXPECT_FALSE(n.Compare(zero, 1e30f));
}

TEST(PictureAvgHash, HalvesBrightAndDark) {
	Picture picture(8, 8, Picture::RGB8);
	picture.ClearRGBA(0, 0, 0, 1);
	for (int y = 4; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			picture.PutPixelRGBA(x, y, 1, 1, 1, 1);
	const PictureAvgHash hash = ComputePictureAvgHash(picture);
	// One bit stands for one of 8 x 8 cells, set where the cell is brighter than the average. The
	// dark rows 0 to 3 fill words[0] and the white rows 4 to 7 fill words[1].
	EXPECT_EQ(hash.words[0], 0u);
	EXPECT_EQ(hash.words[1], 0xFFFFFFFFu);
	// The same image at a larger size and in other formats hashes alike.
	for (Picture::Format format : {Picture::RGBA8, Picture::BGR8, Picture::ARGB8, Picture::RGB16}) {
		Picture big(picture);
		ASSERT_TRUE(big.Resize(64, 64, Picture::Nearest));
		ASSERT_TRUE(big.Convert(format)) << FormatName(format);
		const PictureAvgHash other = ComputePictureAvgHash(big);
		EXPECT_TRUE(hash.IsEquivalent(other)) << FormatName(format);
	}
}

TEST(PictureAvgHash, UniformAndUnhashablePicturesGiveZero) {
	Picture uniform(16, 16, Picture::RGBA8);
	uniform.ClearRGBA(0.3f, 0.6f, 0.9f, 1);
	const Picture gray(8, 8, Picture::Gray8), rgba16(8, 8, Picture::RGBA16), rgb565(8, 8, Picture::RGB565),
	    floats(8, 8, Picture::RGBF), empty;
	// In a uniform picture no cell exceeds the average, so its hash is zero as well; a zero hash
	// therefore does not tell whether a picture could be hashed.
	for (const Picture *picture :
	     std::initializer_list<const Picture *>{&uniform, &gray, &rgba16, &rgb565, &floats, &empty}) {
		const PictureAvgHash hash = ComputePictureAvgHash(*picture);
		EXPECT_EQ(hash.words[0], 0u) << FormatName(picture->GetFormat());
		EXPECT_EQ(hash.words[1], 0u);
	}
	EXPECT_EQ(PictureAvgHash().words[1], 0u);
}

TEST(PictureAvgHash, EquivalenceCountsDifferingBits) {
	PictureAvgHash a, b;
	a.words[0] = 0x0000F0F0;
	a.words[1] = 0x80000001;
	b = a;
	// The two masks flip 2 + 1 = 3 bits, so a limit of 3 accepts and 2 refuses. The default limit
	// refuses three bits too, and a limit of -1 accepts only equal hashes.
	b.words[0] ^= 0x00000101;
	b.words[1] ^= 0x40000000;
	EXPECT_FALSE(a.IsEquivalent(b, 2));
	EXPECT_TRUE(a.IsEquivalent(b, 3));
	EXPECT_TRUE(a.IsEquivalent(b, 64));
	EXPECT_FALSE(a.IsEquivalent(b));
	EXPECT_TRUE(a.IsEquivalent(a));
	EXPECT_TRUE(a.IsEquivalent(a, -1));
	PictureAvgHash one = a;
	one.words[1] ^= 1;
	EXPECT_FALSE(a.IsEquivalent(one, -1));
	EXPECT_TRUE(a.IsEquivalent(one, 1));
}

} // namespace
} // namespace vx
