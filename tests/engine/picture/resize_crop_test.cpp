/*
 * Checks the three operations that change a picture's size: Crop takes a rectangle, Reframe an
 * offset for each edge, and Resize a new size and a filter. The tests share a few rules: a refused
 * call leaves size and pixels alone, a change of size resets the drawing state, and keeping the
 * size preserves both that state and the clip box. Most compare stored bytes with an untouched
 * copy or with values worked out by hand. Under the address sanitizer, a last test counts large
 * allocations.
 */
#include "engine/picture/picture.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator reports each allocation to a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void *, size_t),
                                                         void (*on_free)(const volatile void *));
#endif

namespace vx {
namespace {

using test::Bytes;
using test::FormatName;
using test::PixelBytes;

// The bytes of opaque black in the format, from a one-pixel picture cleared to it.
std::vector<uint8_t> OpaqueBlack(Picture::Format format) {
	// Made by the picture itself because black is not all zero bytes in every format: RGB555 sets
	// its top bit, and the formats with alpha store it as full.
	Picture pixel(1, 1, format);
	pixel.ClearRGBA(0, 0, 0, 1);
	return Bytes(pixel);
}

TEST(Crop, KeepsTheRectangleAndFillsOpaqueBlackOutsideTheOldPicture) {
	struct Case {
		int sx, sy, ex, ey;
	};
	// The end coordinates are exclusive, so {2, 3, 6, 8} gives 4 × 5 pixels. The others reach past
	// one or more edges, keep only the last pixel, lie wholly outside, or keep everything.
	const Case cases[] = {{2, 3, 6, 8},   {-2, 0, 10, 10}, {0, 0, 14, 10}, {-3, -1, 12, 4},
	                      {9, 9, 10, 10}, {12, 0, 14, 2},  {0, 0, 10, 10}};
	for (Picture::Format format : test::kAllFormats)
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message()
			             << FormatName(format) << " " << c.sx << "," << c.sy << "," << c.ex << "," << c.ey);
			Picture old(10, 10, format);
			test::FillCounting(old);
			Picture picture(old);
			// A red fill colour shows that the added area is black regardless of the drawing
			// state.
			picture.SetFillColorRGBA(1, 0, 0, 1);
			ASSERT_TRUE(picture.Crop(c.sx, c.sy, c.ex, c.ey));
			ASSERT_EQ(picture.GetWidth(), unsigned(c.ex - c.sx));
			ASSERT_EQ(picture.GetHeight(), unsigned(c.ey - c.sy));
			ASSERT_EQ(picture.GetFormat(), format);
			const std::vector<uint8_t> black = OpaqueBlack(format);
			for (int y = 0; y < c.ey - c.sy; ++y)
				for (int x = 0; x < c.ex - c.sx; ++x) {
					// Pixel (x, y) of the result comes from (x + sx, y + sy) of the old picture; a
					// negative sx therefore puts new columns on the left.
					const int ox = x + c.sx, oy = y + c.sy;
					const bool inside = ox >= 0 && ox < 10 && oy >= 0 && oy < 10;
					ASSERT_EQ(PixelBytes(picture, x, y), inside ? PixelBytes(old, ox, oy) : black) << x << "," << y;
				}
			if (c.ex - c.sx != 10 || c.ey - c.sy != 10)
				test::ExpectDefaultDrawingState(picture.GetRenderer());
		}
}

TEST(Crop, KeepingTheSizeKeepsStateClipBoxAndEveryPixel) {
	Picture picture(6, 6, Picture::RGBA8);
	test::FillCounting(picture);
	const std::vector<uint8_t> before = Bytes(picture);
	test::SetDrawingState(picture);
	// Set after the fill and the snapshot. Pixel (4, 4) has a stored alpha of 116, so reading 0
	// there later can only come from this box.
	ASSERT_TRUE(picture.SetClipping(1, 1, 2, 2));
	ASSERT_TRUE(picture.Reframe(0, 0, 0, 0));
	ASSERT_TRUE(picture.Crop(0, 0, 6, 6));
	EXPECT_EQ(Bytes(picture), before);
	test::ExpectChangedDrawingState(picture.GetRenderer());
	// The clip box stayed: a pixel outside it reads as nothing.
	EXPECT_EQ(picture.GetPixelRGBA(4, 4).w, 0);
	EXPECT_NE(picture.GetPixelRGBA(1, 1).w, 0);
}

TEST(Crop, RefusedSizesLeaveThePictureAsItWas) {
	const int kHuge = 70000;
	struct Case {
		int sx, sy, ex, ey;
	};
	// Negative width, negative height, too wide, and two spans that do not fit an int: INT_MAX -
	// INT_MIN is 2^32 - 1, and 0 - INT_MIN is 2^31.
	const Case cases[] = {{5, 0, 4, 4}, {0, 5, 4, 4}, {0, 0, kHuge, 4}, {INT_MIN, 0, INT_MAX, 4}, {0, INT_MIN, 4, 0}};
	for (const Case &c : cases) {
		Picture picture(4, 4, Picture::RGB8);
		test::FillCounting(picture);
		const std::vector<uint8_t> before = Bytes(picture);
		EXPECT_FALSE(picture.Crop(c.sx, c.sy, c.ex, c.ey)) << c.sx << "," << c.sy << "," << c.ex << "," << c.ey;
		EXPECT_EQ(picture.GetWidth(), 4u);
		EXPECT_EQ(Bytes(picture), before);
	}
	Picture far(4, 4, Picture::RGB8);
	test::FillCounting(far);
	// Extreme coordinates are no reason to refuse when the size is small: this is 3 × 2 pixels far
	// outside the picture, so 18 bytes of black.
	ASSERT_TRUE(far.Crop(INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 2));
	EXPECT_EQ(far.GetWidth(), 3u);
	EXPECT_EQ(Bytes(far), std::vector<uint8_t>(18, 0));
	Picture empty;
	EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
	EXPECT_FALSE(empty.Reframe(0, 0, 0, 0));
}

TEST(Reframe, MovesEachEdgeByItsOffset) {
	Picture old(4, 3, Picture::Gray8);
	test::FillCounting(old);
	Picture picture(old);
	// Cut one column on the left, add two rows at the top.
	ASSERT_TRUE(picture.Reframe(-2, 0, 1, 0));
	ASSERT_EQ(picture.GetWidth(), 3u);
	ASSERT_EQ(picture.GetHeight(), 5u);
	for (int y = 0; y < 5; ++y)
		for (int x = 0; x < 3; ++x)
			EXPECT_EQ(picture.GetPixelAddress(x, y)[0], y < 2 ? 0 : old.GetPixelAddress(x + 1, y - 2)[0])
			    << x << "," << y;
}

TEST(Resize, NearestDoublingRepeatsEveryPixelInBlocks) {
	for (Picture::Format format : test::kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture old(3, 2, format);
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 3; ++x)
				old.PutPixelRGBA(x, y, x * 0.5f, y * 0.5f, 1, 1);
		Picture picture(old);
		// Resize refuses these three formats.
		const bool filters = format != Picture::GrayF && format != Picture::RGB555 && format != Picture::RGB565;
		EXPECT_EQ(picture.Resize(6, 4, Picture::Nearest), filters);
		if (!filters) {
			// Refused before anything changed.
			EXPECT_EQ(picture.GetWidth(), 3u);
			EXPECT_EQ(Bytes(picture), Bytes(old));
			continue;
		}
		ASSERT_EQ(picture.GetWidth(), 6u);
		ASSERT_EQ(picture.GetHeight(), 4u);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 6; ++x)
				EXPECT_EQ(PixelBytes(picture, x, y), PixelBytes(old, x / 2, y / 2)) << x << "," << y;
	}
}

TEST(Resize, BilinearDoublingMixesTheFillColourIntoTheBorder) {
	Picture picture(2, 2, Picture::RGB8);
	picture.ClearRGBA(1, 1, 1, 1);
	picture.SetFillColorRGBA(1, 1, 1, 1); // dropped with the size change: black is mixed in
	ASSERT_TRUE(picture.Resize(4, 4, Picture::Bilinear));
	test::ExpectDefaultDrawingState(picture.GetRenderer());
	// At double size, a border sample lies a quarter pixel outside the outermost pixel centre, so
	// it takes 0.75 white and 0.25 black per axis: 255 × 0.75 = 191 on an edge and 255 × 0.75 ×
	// 0.75 = 143 in a corner.
	const std::vector<uint8_t> expected_gray{143, 191, 191, 143, 191, 255, 255, 191,
	                                         191, 255, 255, 191, 143, 191, 191, 143};
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_NEAR(picture.GetPixelAddress(x, y)[1], expected_gray[y * 4 + x], 2) << x << "," << y;
}

TEST(Resize, TheSameSizeKeepsRendererStateAndClipBox) {
	Picture picture(4, 4, Picture::RGBA8);
	picture.ClearRGBA(0, 0, 1, 1);
	picture.SetFillColorRGBA(0, 0, 1, 1);
	ASSERT_TRUE(picture.SetClipping(0, 0, 1, 1));
	// The address is kept to show that the same renderer object survives, not just an equal state.
	const IAGGRenderer *renderer = &picture.GetRenderer();
	ASSERT_TRUE(picture.Resize(4, 4, Picture::Bicubic));
	EXPECT_EQ(&picture.GetRenderer(), renderer);
	EXPECT_EQ(picture.GetRenderer().fill_color.b, 1);
	EXPECT_EQ(picture.GetPixelRGBA(3, 3).w, 0); // still clipped
	// The fill colour equals the content, so even the border samples stay blue.
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(PixelBytes(picture, i % 4, i / 4), (std::vector<uint8_t>{0, 0, 255, 255})) << i;
}

TEST(Resize, ZeroSidesAndTranslucentPixelsGiveDefinedResults) {
	Picture picture(3, 3, Picture::RGBA8);
	picture.ClearRGBA(1, 1, 1, 1);
	// A zero side is accepted and leaves a picture without pixels that keeps its format, so it can
	// be resized again. With no source pixels, the next result is opaque black.
	EXPECT_TRUE(picture.Resize(0, 5, Picture::Bilinear));
	EXPECT_EQ(picture.GetWidth(), 0u);
	EXPECT_EQ(picture.GetHeight(), 5u);
	EXPECT_EQ(picture.GetBufferSize(), 0u);
	ASSERT_TRUE(picture.Resize(2, 2, Picture::Bilinear));
	EXPECT_EQ(Bytes(picture), std::vector<uint8_t>({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));

	// Transparent samples leave the new buffer as cleared: transparent black.
	Picture clear(2, 2, Picture::RGBA8);
	clear.ClearRGBA(1, 1, 1, 0);
	ASSERT_TRUE(clear.Resize(5, 5, Picture::Nearest));
	EXPECT_EQ(Bytes(clear), std::vector<uint8_t>(100, 0));

	Picture gray(3, 3, Picture::GrayF);
	EXPECT_FALSE(gray.Resize(0, 0, Picture::Bilinear));
	EXPECT_EQ(gray.GetWidth(), 3u);
	Picture rgb(3, 3, Picture::RGB8);
	EXPECT_FALSE(rgb.Resize(70000, 1, Picture::Bilinear));
	EXPECT_EQ(rgb.GetWidth(), 3u);
	Picture empty;
	EXPECT_FALSE(empty.Resize(2, 2, Picture::Bilinear));
}

#if defined(__SANITIZE_ADDRESS__)
// The hook can run on any thread that allocates, hence the atomics. A counted_size of 0 switches
// counting off.
std::atomic<size_t> counted_size{0};
std::atomic<int> counted_allocations{0};

void CountLargeAllocation(const volatile void *, size_t size) {
	const size_t at_least = counted_size.load();
	if (at_least && size >= at_least)
		++counted_allocations;
}
void IgnoreFree(const volatile void *) {}

// An operation that has made its result must not need memory again after dropping the old pixels:
// a refusal there would leave the picture empty. Each makes its new pixels once.
TEST(ResizeAndCrop, TheNewPixelsAreMadeOnceSoThatNoRefusalComesAfterTheOldAreGone) {
	// Static, so that repeated runs in one process install the hooks only once.
	static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountLargeAllocation, IgnoreFree) != 0;
	ASSERT_TRUE(hooked);
	struct Case {
		const char *name;
		bool (*change)(Picture &);
	};
	// All three turn 4 × 4 into 300 × 200: the crop spans -10 to 290 and -10 to 190, and the
	// reframe adds 296 columns and 196 rows.
	const Case cases[] = {
	    {"resize", [](Picture &p) { return p.Resize(300, 200, Picture::Bilinear); }},
	    {"crop", [](Picture &p) { return p.Crop(-10, -10, 290, 190); }},
	    {"reframe", [](Picture &p) { return p.Reframe(0, 196, 0, 296); }},
	};
	for (const Case &c : cases) {
		Picture picture(4, 4, Picture::RGBA8);
		// The count is reset before the threshold switches counting on. 300 × 200 × 4 is the size
		// of the new pixels, so smaller allocations are ignored and a second buffer of full size
		// would raise the count to 2.
		counted_allocations = 0;
		counted_size = 300 * 200 * 4;
		EXPECT_TRUE(c.change(picture)) << c.name;
		// Switched off before the checks, whose own allocations are not part of the measurement.
		counted_size = 0;
		EXPECT_EQ(counted_allocations.load(), 1) << c.name;
		EXPECT_EQ(picture.GetWidth(), 300u) << c.name;
		EXPECT_EQ(picture.GetHeight(), 200u) << c.name;
	}
}
#endif

} // namespace
} // namespace vx
