/*
 * Pins down how colours are converted, stored, read back, blended and clipped, one pixel at a
 * time. PutPixelCases is the shared table: one colour with its stored bytes and its read value for
 * each format, used by both the put and the clear test. Other tests cover components outside 0 to
 * 1, blending and the clip box. Stored results are mostly compared as raw bytes, because
 * GetPixelRGBA obeys the clip box and could hide a stray write. Comparisons are exact, so a change
 * in rounding shows up here.
 */
#include "engine/picture/picture.h"

#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

// Expected 8-bit reads are products with this float, while 16-bit ones are divisions by 65535. The
// two forms can round differently, and the checks allow no tolerance.
constexpr float k8 = 1.0f / 255;

struct PixelCase {
	Picture::Format format;
	std::vector<uint8_t> stored; // the pixel's bytes after PutPixelRGBA(0.2, 0.4, 0.6, 0.8)
	Vector4 read;                // GetPixelRGBA afterwards
};

// The grey formats store the luminance 0.2126 r + 0.7152 g + 0.0722 b = 0.37192.
std::vector<PixelCase> PutPixelCases() {
	// The sum is formed in double and rounded to float once at the end; summing in float could
	// differ in the last bit.
	const float gray_f = float(0.2126 * double(0.2f) + 0.7152 * double(0.4f) + 0.0722 * double(0.6f));
	// Integer channels are trunc(c × max + 0.5): Gray8 gives 0.37192 × 255 + 0.5 = 95.3, so 95.
	// The packed formats first convert to 8 bits (51, 102, 153) and then drop the low bits. RGB565
	// keeps 51 >> 3 = 6, 102 >> 2 = 25 and 153 >> 3 = 19, which pack to 0x3333 and read back as
	// 48, 100 and 152. RGB555 keeps 6, 12 and 19 and sets the top bit, which gives 0x9993. Formats
	// without alpha read back an alpha of 1.
	return {
	    {Picture::Gray8, {95}, {95 * k8, 95 * k8, 95 * k8, 1}},
	    {Picture::Gray16, BytesOf<uint16_t>({24374}), {24374 / 65535.f, 24374 / 65535.f, 24374 / 65535.f, 1}},
	    {Picture::GrayF, BytesOf<float>({gray_f}), {gray_f, gray_f, gray_f, 1}},
	    {Picture::RGB555, BytesOf<uint16_t>({0x9993}), {48 * k8, 96 * k8, 152 * k8, 1}},
	    {Picture::RGB565, BytesOf<uint16_t>({0x3333}), {48 * k8, 100 * k8, 152 * k8, 1}},
	    {Picture::RGB8, {51, 102, 153}, {51 * k8, 102 * k8, 153 * k8, 1}},
	    {Picture::BGR8, {153, 102, 51}, {51 * k8, 102 * k8, 153 * k8, 1}},
	    {Picture::RGBA8, {51, 102, 153, 204}, {51 * k8, 102 * k8, 153 * k8, 204 * k8}},
	    {Picture::BGRA8, {153, 102, 51, 204}, {51 * k8, 102 * k8, 153 * k8, 204 * k8}},
	    {Picture::ARGB8, {204, 51, 102, 153}, {51 * k8, 102 * k8, 153 * k8, 204 * k8}},
	    {Picture::ABGR8, {204, 153, 102, 51}, {51 * k8, 102 * k8, 153 * k8, 204 * k8}},
	    {Picture::RGB16,
	     BytesOf<uint16_t>({13107, 26214, 39321}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 1}},
	    {Picture::BGR16,
	     BytesOf<uint16_t>({39321, 26214, 13107}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 1}},
	    {Picture::RGBA16,
	     BytesOf<uint16_t>({13107, 26214, 39321, 52428}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 52428 / 65535.f}},
	    {Picture::BGRA16,
	     BytesOf<uint16_t>({39321, 26214, 13107, 52428}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 52428 / 65535.f}},
	    {Picture::ARGB16,
	     BytesOf<uint16_t>({52428, 13107, 26214, 39321}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 52428 / 65535.f}},
	    {Picture::ABGR16,
	     BytesOf<uint16_t>({52428, 39321, 26214, 13107}),
	     {13107 / 65535.f, 26214 / 65535.f, 39321 / 65535.f, 52428 / 65535.f}},
	    {Picture::RGBF, BytesOf<float>({0.2f, 0.4f, 0.6f}), {0.2f, 0.4f, 0.6f, 1}},
	    {Picture::BGRF, BytesOf<float>({0.6f, 0.4f, 0.2f}), {0.2f, 0.4f, 0.6f, 1}},
	    {Picture::RGBAF, BytesOf<float>({0.2f, 0.4f, 0.6f, 0.8f}), {0.2f, 0.4f, 0.6f, 0.8f}},
	    {Picture::BGRAF, BytesOf<float>({0.6f, 0.4f, 0.2f, 0.8f}), {0.2f, 0.4f, 0.6f, 0.8f}},
	    {Picture::ARGBF, BytesOf<float>({0.8f, 0.2f, 0.4f, 0.6f}), {0.2f, 0.4f, 0.6f, 0.8f}},
	    {Picture::ABGRF, BytesOf<float>({0.8f, 0.6f, 0.4f, 0.2f}), {0.2f, 0.4f, 0.6f, 0.8f}},
	};
}

void ExpectPixel(const Vector4 &actual, const Vector4 &expected) {
	EXPECT_EQ(actual.x, expected.x);
	EXPECT_EQ(actual.y, expected.y);
	EXPECT_EQ(actual.z, expected.z);
	EXPECT_EQ(actual.w, expected.w);
}

TEST(PixelAccessTest, PutPixelStoresTheConvertedChannelsAndGetPixelReadsThemBack) {
	for (const PixelCase &c : PutPixelCases()) {
		// A failure inside ExpectPixel is reported at that helper's own line, so this trace is
		// what names the format.
		SCOPED_TRACE(FormatName(c.format));
		Picture picture(3, 2, c.format);
		// Zeroed first, so that a byte touched outside the target pixel stands out in the count
		// below.
		std::memset(picture.GetData(), 0, picture.GetBufferSize());
		picture.PutPixelRGBA(2, 1, 0.2f, 0.4f, 0.6f, 0.8f);
		EXPECT_EQ(PixelBytes(picture, 2, 1), c.stored);
		ExpectPixel(picture.GetPixelRGBA(2, 1), c.read);
		// Only that pixel changed.
		const std::vector<uint8_t> bytes = Bytes(picture);
		// Pixel (2, 1) is the last one of a 3 × 2 picture, so all bytes before the final
		// pixel_size must still be 0.
		const size_t pixel_size = c.stored.size();
		EXPECT_EQ(std::count(bytes.begin(), bytes.end() - pixel_size, 0), std::ptrdiff_t(bytes.size() - pixel_size));
	}
}

TEST(PixelAccessTest, ClearWritesEveryPixelAndIgnoresTheClipBox) {
	for (const PixelCase &c : PutPixelCases()) {
		SCOPED_TRACE(FormatName(c.format));
		Picture picture(3, 2, c.format);
		// The box holds only pixel (1, 1). PixelBytes goes through the pixel's address and so sees
		// the other five, which GetPixelRGBA would read as zero.
		picture.SetClipping(1, 1, 1, 1);
		picture.ClearRGBA(0.2f, 0.4f, 0.6f, 0.8f);
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 3; ++x)
				EXPECT_EQ(PixelBytes(picture, x, y), c.stored);
	}
}

TEST(PixelAccessTest, OutsideThePictureOrClipBoxReadsZeroAndWritesNothing) {
	for (Picture::Format format : kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture picture(4, 3, format);
		// White everywhere, so that a black write or blend landing on any pixel would change the
		// bytes.
		picture.ClearRGBA(1, 1, 1, 1);
		const std::vector<uint8_t> before = Bytes(picture);
		// One step past each edge, then the ends of the int range, where arithmetic on the
		// coordinate could overflow.
		for (auto [x, y] : {std::pair{-1, 0},
		                    {4, 0},
		                    {0, -1},
		                    {0, 3},
		                    {std::numeric_limits<int>::min(), 0},
		                    {0, std::numeric_limits<int>::max()}}) {
			ExpectPixel(picture.GetPixelRGBA(x, y), {0, 0, 0, 0});
			picture.PutPixelRGBA(x, y, 0, 0, 0, 0);
			picture.BlendPixelRGBA(x, y, 0, 0, 0, 0.5f);
		}
		// The box is columns 1 to 2 of row 1. The pixels tried below lie inside the picture but
		// outside the box, so they read as zero although white is stored there.
		picture.SetClipping(1, 1, 2, 1);
		ExpectPixel(picture.GetPixelRGBA(0, 0), {0, 0, 0, 0});
		ExpectPixel(picture.GetPixelRGBA(3, 2), {0, 0, 0, 0});
		picture.PutPixelRGBA(0, 1, 0, 0, 0);
		picture.BlendPixelRGBA(3, 1, 0, 0, 0, 0.5f);
		EXPECT_EQ(Bytes(picture), before);
		// Inside the box reading still works; without this check, a box that blocked everything
		// would pass.
		EXPECT_NE(picture.GetPixelRGBA(1, 1).w, 0);
	}
}

// The colour rule keeps the low bits of trunc(c × scale + 0.5) and clamps nothing.
TEST(PixelAccessTest, ComponentsOutsideZeroToOneKeepTheLowBits) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// Worked examples: 2.0 gives trunc(510.5) = 510, whose low 8 bits are 254; -1.0 gives
	// trunc(-254.5) = -254, which is 2 modulo 256. For 3e9 the 16-bit product is about 1.97e14, so
	// its low bits survive only in an integer wider than 32 bits. 1e30 is a multiple of a high
	// power of two, so its low bits are 0. The last two rows sit on either side of the step at 0.5
	// / 255.
	const struct {
		float component;
		uint8_t bits8;
		uint16_t bits16;
	} cases[] = {
	    {2.0f, 254, 65534},
	    {-1.0f, 2, 2},
	    {1.5f, 127, 32767},
	    {-2.5f, 131, 32771},
	    {300.f, 212, 65236},
	    {3e9f, 0, 41472},
	    {12345.678f, 116, 32070},
	    {-300.25f, 237, 49453},
	    {1e30f, 0, 0},
	    {-1e30f, 0, 0},
	    {nan, 0, 0},
	    {inf, 0, 0},
	    {-inf, 0, 0},
	    {0.0019607f, 0, 128},
	    {0.00196079f, 1, 129},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "component " << c.component);
		Picture rgba8(1, 1, Picture::RGBA8);
		rgba8.PutPixelRGBA(0, 0, c.component, 0, 0, c.component);
		EXPECT_EQ(Bytes(rgba8), (std::vector<uint8_t>{c.bits8, 0, 0, c.bits8}));
		Picture rgba16(1, 1, Picture::RGBA16);
		rgba16.PutPixelRGBA(0, 0, 0, c.component, 0, 1);
		EXPECT_EQ(Bytes(rgba16), BytesOf<uint16_t>({0, c.bits16, 0, 65535}));
	}
	// Float formats store the component as given, even infinity.
	Picture rgbaf(1, 1, Picture::RGBAF);
	rgbaf.PutPixelRGBA(0, 0, 2, -1, inf, 1e30f);
	ExpectPixel(rgbaf.GetPixelRGBA(0, 0), {2, -1, inf, 1e30f});
}

TEST(PixelAccessTest, ExamplesOfTheColourRules) {
	Picture gray8(1, 1, Picture::Gray8);
	// Pure red has luminance 0.2126: 0.2126 × 255 + 0.5 = 54.7, cut to 54.
	gray8.PutPixelRGBA(0, 0, 1, 0, 0);
	EXPECT_EQ(Bytes(gray8), std::vector<uint8_t>{54});
	ExpectPixel(gray8.GetPixelRGBA(0, 0), {54 * k8, 54 * k8, 54 * k8, 1});
	gray8.PutPixelRGBA(0, 0, 1, 1, 1);
	EXPECT_EQ(Bytes(gray8), std::vector<uint8_t>{255});

	Picture gray16(1, 1, Picture::Gray16);
	gray16.PutPixelRGBA(0, 0, 1, 0, 0);
	EXPECT_EQ(Bytes(gray16), BytesOf<uint16_t>({13933}));

	Picture rgb565(1, 1, Picture::RGB565);
	rgb565.PutPixelRGBA(0, 0, 1, 1, 1);
	EXPECT_EQ(Bytes(rgb565), BytesOf<uint16_t>({0xFFFF}));
	// Reading shifts the kept bits back up and leaves the dropped ones 0, so white reads as 248
	// and 252, not as 255.
	ExpectPixel(rgb565.GetPixelRGBA(0, 0), {248 * k8, 252 * k8, 248 * k8, 1});

	Picture rgb555(1, 1, Picture::RGB555);
	rgb555.PutPixelRGBA(0, 0, 1, 1, 1);
	EXPECT_EQ(Bytes(rgb555), BytesOf<uint16_t>({0xFFFF}));
	ExpectPixel(rgb555.GetPixelRGBA(0, 0), {248 * k8, 248 * k8, 248 * k8, 1});
	rgb555.PutPixelRGBA(0, 0, 0, 0, 0, 0); // every write sets the alpha bit
	EXPECT_EQ(Bytes(rgb555), BytesOf<uint16_t>({0x8000}));

	Picture rgba16(1, 1, Picture::RGBA16);
	rgba16.PutPixelRGBA(0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
	EXPECT_EQ(Bytes(rgba16), BytesOf<uint16_t>({32768, 32768, 32768, 32768}));
	ExpectPixel(rgba16.GetPixelRGBA(0, 0), {32768 / 65535.f, 32768 / 65535.f, 32768 / 65535.f, 32768 / 65535.f});

	Picture rgbaf(1, 1, Picture::RGBAF);
	rgbaf.PutPixelRGBA(0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
	ExpectPixel(rgbaf.GetPixelRGBA(0, 0), {0.5f, 0.5f, 0.5f, 0.5f});

	// Clearing an RGB picture drops the alpha; a grey one stores the luminance.
	Picture rgb8(2, 1, Picture::RGB8);
	rgb8.ClearRGBA(1, 0.5f, 0, 0);
	EXPECT_EQ(Bytes(rgb8), (std::vector<uint8_t>{255, 128, 0, 255, 128, 0}));
	ExpectPixel(rgb8.GetPixelRGBA(1, 0), {1, 128 * k8, 0, 1});
	Picture grayf(1, 1, Picture::GrayF);
	grayf.ClearRGBA(0, 1, 0, 0);
	EXPECT_EQ(Bytes(grayf), BytesOf<float>({0.7152f}));
}

TEST(PixelAccessTest, BlendWithNoAlphaChangesNothingAndWithFullAlphaEqualsPut) {
	for (Picture::Format format : kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture blended(2, 1, format);
		blended.ClearRGBA(0.25f, 0.5f, 0.75f, 0.5f);
		const std::vector<uint8_t> before = Bytes(blended);
		blended.BlendPixelRGBA(0, 0, 1, 0, 1, 0);
		EXPECT_EQ(Bytes(blended), before);

		// Copied after the blend without alpha, so both pictures start the second half with the
		// same bytes.
		Picture put(blended);
		blended.BlendPixelRGBA(1, 0, 1, 0.2f, 0.6f, 1);
		put.PutPixelRGBA(1, 0, 1, 0.2f, 0.6f, 1);
		EXPECT_EQ(Bytes(blended), Bytes(put));
	}
}

// The integer cases follow from converting alpha like a channel: 0.25 gives trunc(64.25) = 64, and
// white over black then stores 64. In the packed formats 127 gives 127 >> 3 = 15 and 127 >> 2 =
// 31, where 128 would give 16 and 32. The BGR16 case depends on precision: 0.9f lies just below
// 0.9, so the exact product plus 0.5 is 58981.998 and is cut to 58981, while a product rounded to
// float would reach 58982.
TEST(PixelAccessTest, BlendMixesByTheConvertedAlpha) {
	const struct {
		Picture::Format format;
		float alpha;
		std::vector<uint8_t> result; // white blended onto opaque black
	} cases[] = {
	    {Picture::RGB8, 0.5f, {128, 128, 128}},
	    {Picture::BGR8, 0.25f, {64, 64, 64}},
	    {Picture::RGBA8, 0.5f, {128, 128, 128, 255}},
	    {Picture::Gray8, 0.5f, {128}},
	    {Picture::RGB565, 0.5f, BytesOf<uint16_t>({(15 << 11) | (31 << 5) | 15})}, // 127 per channel, packed
	    {Picture::RGB555, 0.5f, BytesOf<uint16_t>({0x8000 | (15 << 10) | (15 << 5) | 15})},
	    {Picture::RGBA16, 0.5f, BytesOf<uint16_t>({32768, 32768, 32768, 65535})},
	    {Picture::Gray16, 0.5f, BytesOf<uint16_t>({32768})},
	    {Picture::Gray16, 0.75f, BytesOf<uint16_t>({49151})},
	    {Picture::BGR16, 0.9f, BytesOf<uint16_t>({58981, 58981, 58981})},
	    {Picture::RGBAF, 0.5f, BytesOf<float>({0.5f, 0.5f, 0.5f, 1})},
	    {Picture::RGBF, 0.25f, BytesOf<float>({0.25f, 0.25f, 0.25f})},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(FormatName(c.format));
		Picture picture(1, 1, c.format);
		// Opaque black keeps alpha full during the blend: 1 + 0.5 - 1 × 0.5 = 1.
		picture.ClearRGBA(0, 0, 0, 1);
		picture.BlendPixelRGBA(0, 0, 1, 1, 1, c.alpha);
		EXPECT_EQ(Bytes(picture), c.result);
	}

	// An alpha that is not a number converts to 0 in the integer formats: nothing is blended.
	Picture rgb16(1, 1, Picture::RGB16);
	rgb16.ClearRGBA(0.5f, 0.5f, 0.5f);
	const std::vector<uint8_t> grey = Bytes(rgb16);
	rgb16.BlendPixelRGBA(0, 0, 1, 1, 1, std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(Bytes(rgb16), grey);

	// A transparent pixel takes the blended alpha: a + α − a·α.
	Picture rgba8(1, 1, Picture::RGBA8);
	rgba8.ClearRGBA(0, 0, 0, 0);
	rgba8.BlendPixelRGBA(0, 0, 1, 1, 1, 0.5f);
	EXPECT_EQ(Bytes(rgba8)[3], 128);
}

TEST(PixelAccessTest, ClipBoxOrdersItsCornersAndKeepsInclusiveEnds) {
	// Both corners swapped, in order, and only x swapped: each must give the same box, 5 to 10 on
	// both axes.
	for (auto [x1, y1, x2, y2] : {std::tuple{10, 10, 5, 5}, {5, 5, 10, 10}, {10, 5, 5, 10}}) {
		Picture picture(16, 16, Picture::Gray8);
		picture.ClearRGBA(0, 0, 0);
		EXPECT_TRUE(picture.SetClipping(x1, y1, x2, y2));
		// Setting the box again after clearing it must work as it did the first time.
		picture.ClearClipping();
		EXPECT_TRUE(picture.SetClipping(x1, y1, x2, y2));
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
				picture.PutPixelRGBA(x, y, 1, 1, 1);
		// Needed before reading: with the box still set, pixels outside it would read as 0 even if
		// they had been written.
		picture.ClearClipping();
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
				EXPECT_EQ(picture.GetPixelRGBA(x, y).x, (x >= 5 && x <= 10 && y >= 5 && y <= 10) ? 1.f : 0.f)
				    << x << "," << y;
	}
}

TEST(PixelAccessTest, ClipBoxIsCutToThePictureAndMayBeEmpty) {
	Picture picture(4, 4, Picture::RGBA8);
	picture.ClearRGBA(0, 0, 0, 0);
	// Cut to columns 0 to 3 and rows 0 to 1, so (3, 1) is the last pixel inside.
	EXPECT_TRUE(picture.SetClipping(-10, -10, 100, 1));
	picture.PutPixelRGBA(3, 1, 1, 1, 1);
	picture.PutPixelRGBA(3, 2, 1, 1, 1);
	EXPECT_EQ(picture.GetPixelRGBA(3, 1).x, 1);

	// A box wholly outside the picture returns false but still takes effect: it is empty, so even
	// (3, 1), written above, reads as zero.
	EXPECT_FALSE(picture.SetClipping(5, 5, 9, 9));
	picture.PutPixelRGBA(0, 0, 1, 1, 1);
	picture.BlendPixelRGBA(1, 1, 1, 1, 1);
	ExpectPixel(picture.GetPixelRGBA(3, 1), {0, 0, 0, 0});

	constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
	// The corners are reversed and span more than an int can hold, yet the result must be the
	// whole picture.
	EXPECT_TRUE(picture.SetClipping(highest, highest, lowest, lowest));
	picture.PutPixelRGBA(0, 0, 1, 1, 1);
	picture.PutPixelRGBA(3, 3, 1, 1, 1);
	EXPECT_EQ(picture.GetPixelRGBA(0, 0).x, 1);
	EXPECT_EQ(picture.GetPixelRGBA(3, 3).x, 1);
	EXPECT_FALSE(picture.SetClipping(lowest, lowest, -1, highest));

	// Equal corners give a box of one pixel, not an empty one. The clear still reaches the whole
	// picture, while the put at (1, 1) is dropped until the box is cleared.
	EXPECT_TRUE(picture.SetClipping(0, 0, 0, 0));
	picture.ClearRGBA(1, 0, 0, 1);
	picture.PutPixelRGBA(1, 1, 0, 1, 0);
	picture.ClearClipping();
	ExpectPixel(picture.GetPixelRGBA(1, 1), {1, 0, 0, 1});
	picture.PutPixelRGBA(1, 1, 0, 1, 0);
	ExpectPixel(picture.GetPixelRGBA(1, 1), {0, 1, 0, 1});
	ExpectPixel(picture.GetPixelRGBA(3, 3), {1, 0, 0, 1});
}

} // namespace
} // namespace vx::test
