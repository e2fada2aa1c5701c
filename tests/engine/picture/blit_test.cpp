/*
 * Checks drawing one picture into another with Blit, BlitTransform and BlitCopy. The first two
 * exclude the end coordinates of their rectangles and blend samples of the source, found by a
 * matrix that maps destination points back to source points; BlitCopy moves raw bytes and includes
 * both ends. A typical case fills a source with known pixels, clears the destination to a
 * contrasting colour, draws, and compares bytes inside and outside the touched area.
 * PlainGray8Blit draws the same blit directly with AGG as a reference. RecordedLog has to exist
 * before the calls whose messages are checked.
 */
#include "engine/picture/image_filters.h"
#include "engine/picture/picture.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/picture/picture_test_support.h"

#include "engine/picture/agg_colors.h"
#include <agg_image_accessors.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_gray.h>
#include <agg_span_interpolator_linear.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {
namespace {

using test::Bytes;
using test::FormatName;
using test::PixelBytes;

constexpr const char *kMismatch = "error|Cannot blit between different source and destination picture format";

// Blit and BlitTransform return false for the three formats listed here and leave the destination
// as it was. BlitCopy needs no sampling and still accepts them, so this predicate applies only to
// the first two.
bool HasImageFilters(Picture::Format format) {
	return format != Picture::GrayF && format != Picture::RGB555 && format != Picture::RGB565;
}

// An opaque RGBA8 picture whose pixel (x, y) is (x * 16, y * 16, 200, 255).
Picture Gradient(unsigned width, unsigned height) {
	Picture picture(width, height, Picture::RGBA8);
	for (unsigned y = 0; y < height; ++y)
		for (unsigned x = 0; x < width; ++x) {
			uint8_t *p = picture.GetPixelAddress(int(x), int(y));
			p[0] = uint8_t(x * 16);
			p[1] = uint8_t(y * 16);
			p[2] = 200;
			p[3] = 255;
		}
	return picture;
}

TEST(Blit, PositionCopiesTheRectangleAndLeavesTransparentSourcePixels) {
	Picture src = Gradient(4, 4);
	// Alpha 0 at source (1, 2) means that destination (11, 12) must keep its green, which tells
	// blending apart from a plain copy.
	src.GetPixelAddress(1, 2)[3] = 0;
	Picture dst(20, 20, Picture::RGBA8);
	dst.ClearRGBA(0, 1, 0, 1);
	ASSERT_TRUE(dst.Blit(src, {0, 0, 4, 4}, iVector2{10, 10}));
	const std::vector<uint8_t> green{0, 255, 0, 255};
	for (int y = 9; y <= 14; ++y)
		for (int x = 9; x <= 14; ++x) {
			SCOPED_TRACE(testing::Message() << x << "," << y);
			const bool inside = x >= 10 && x < 14 && y >= 10 && y < 14 && !(x == 11 && y == 12);
			EXPECT_EQ(PixelBytes(dst, x, y), inside ? PixelBytes(src, x - 10, y - 10) : green);
		}
}

TEST(Blit, EveryFormatWithFiltersCopiesOpaquePixelsUnchanged) {
	for (Picture::Format format : test::kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture src(4, 4, format);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 4; ++x)
				src.PutPixelRGBA(x, y, x * 0.25f, y * 0.25f, 0.5f, 1);
		Picture dst(8, 8, format);
		dst.ClearRGBA(0, 0, 0, 1);
		const std::vector<uint8_t> before = Bytes(dst);
		EXPECT_EQ(dst.Blit(src, {1, 1, 4, 3}, iVector2{2, 5}), HasImageFilters(format));
		if (!HasImageFilters(format)) {
			EXPECT_EQ(Bytes(dst), before);
			continue;
		}
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x) {
				// The source rectangle {1, 1, 4, 3} holds 3 x 2 pixels, which land on columns 2 to
				// 4 and rows 5 to 6. Destination (2, 5) therefore comes from source (1, 1), giving
				// the offsets x - 1 and y - 4. The other pixels are compared with the saved bytes,
				// where before.size() / 64 is the size of one pixel of this 8 x 8 picture.
				const bool inside = x >= 2 && x < 5 && y >= 5 && y < 7;
				if (inside)
					EXPECT_EQ(PixelBytes(dst, x, y), PixelBytes(src, x - 1, y - 4)) << x << "," << y;
				else
					EXPECT_EQ(std::memcmp(dst.GetPixelAddress(x, y), before.data() + (y * 8 + x) * before.size() / 64,
					                      before.size() / 64),
					          0);
			}
	}
}

// A shift by whole pixels blends the source rows straight in; the same shift with a fraction far
// below the sampling step goes through the span pipeline and picks the same source pixels. Both
// must give the same bytes for every format, translucent pixels, clip boxes and shifts that
// reach past the destination.
TEST(Blit, WholePixelShiftsGiveThePipelinesBytes) {
	uint32_t seed = 7;
	// A linear congruential generator with a fixed seed, so a failure repeats on the next run. The
	// low bits of such a generator modulo a power of two have short periods, hence the shift by 8
	// before callers take a remainder.
	const auto next = [&seed] {
		seed = seed * 1664525u + 1013904223u;
		return seed >> 8;
	};
	struct Case {
		float dx, dy;
		int x1, y1, x2, y2; // destination rectangle, ends excluded
		bool clip;
	};
	// Some rectangles reach past the 14 x 14 destination. In the fifth case the clip box lets rows
	// 5 to 11 through, and with dy = 4 rows 8 to 11 read source rows 12 to 15, below the last row,
	// so the two paths must also agree on the fill colour.
	const Case cases[] = {{3, 2, 0, 0, 9, 7, false},   {-2, -1, 4, 3, 12, 12, false}, {0, 0, 0, 0, 12, 12, true},
	                      {5, 0, -3, -2, 7, 8, false}, {1, 4, 6, 5, 15, 14, true},    {-4, -4, 8, 8, 16, 16, false}};
	for (Picture::Format format : test::kAllFormats) {
		if (!HasImageFilters(format))
			continue;
		Picture src(12, 12, format);
		for (int y = 0; y < 12; ++y)
			for (int x = 0; x < 12; ++x)
				src.PutPixelRGBA(x, y, float(next() % 256) / 255, float(next() % 256) / 255, float(next() % 256) / 255,
				                 float(next() % 4) / 3);
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << FormatName(format) << " shift " << c.dx << "," << c.dy);
			Picture direct(14, 14, format), pipeline(14, 14, format);
			for (Picture *p : {&direct, &pipeline}) {
				p->ClearRGBA(0.2f, 0.4f, 0.6f, 0.5f);
				if (c.clip)
					p->SetClipping(2, 3, 10, 11);
			}
			const iRect area{c.x1, c.y1, c.x2, c.y2};
			ASSERT_TRUE(
			    direct.BlitTransform(src, area, Matrix3::TranslationMatrix(Vector2(c.dx, c.dy)), Picture::Nearest));
			// In units of 1/256 pixel this is 1/16, too small to move a sample to another source
			// pixel but enough to make the shift fractional.
			const float tiny = 1.f / 4096;
			ASSERT_TRUE(pipeline.BlitTransform(src, area, Matrix3::TranslationMatrix(Vector2(c.dx + tiny, c.dy + tiny)),
			                                   Picture::Nearest));
			EXPECT_EQ(Bytes(direct), Bytes(pipeline));
		}
	}
}

TEST(Blit, SamplesOutsideTheSourceReadTheFillColour) {
	struct Case {
		Picture::Format format;
		std::vector<uint8_t> expected;
	};
	// Luminance of the fill colour: 0.2 * 0.2126 + 0.4 * 0.7152 + 0.6 * 0.0722 is about 0.372,
	// times 255 about 94.8, which rounds to 95. The float literals are widened to double so that
	// the sum starts from the same inexact values that are passed as floats below.
	const uint8_t gray8 = uint8_t((0.2126 * double(0.2f) + 0.7152 * double(0.4f) + 0.0722 * double(0.6f)) * 255 + 0.5);
	const Case cases[] = {
	    {Picture::RGBA8, {51, 102, 153, 255}},
	    {Picture::BGRA8, {153, 102, 51, 255}},
	    {Picture::RGB8, {51, 102, 153}},
	    {Picture::Gray8, {gray8}},
	    {Picture::RGB16, test::BytesOf<uint16_t>({13107, 26214, 39321})},
	    {Picture::RGBF, test::BytesOf<float>({0.2f, 0.4f, 0.6f})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(FormatName(c.format));
		Picture src(2, 2, c.format);
		src.ClearRGBA(1, 1, 1, 1);
		Picture dst(4, 4, c.format);
		dst.ClearRGBA(1, 1, 1, 1);
		dst.SetFillColorRGBA(0.2f, 0.4f, 0.6f, 1);
		// The source rectangle starts two pixels beyond the source's right edge.
		ASSERT_TRUE(dst.Blit(src, {4, 0, 6, 2}, iVector2{1, 1}));
		EXPECT_EQ(PixelBytes(dst, 1, 1), c.expected);
		EXPECT_EQ(PixelBytes(dst, 2, 2), c.expected);
		EXPECT_EQ(PixelBytes(dst, 0, 0), PixelBytes(src, 0, 0));
		EXPECT_EQ(PixelBytes(dst, 3, 3), PixelBytes(src, 0, 0));
	}
}

TEST(Blit, StretchWithNearestRepeatsPixelsInBlocks) {
	const Picture src = Gradient(2, 2);
	Picture dst(8, 8, Picture::RGBA8);
	ASSERT_TRUE(dst.Blit(src, {0, 0, 2, 2}, {0, 0, 8, 8}, Picture::Nearest));
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(PixelBytes(dst, x, y), PixelBytes(src, x / 4, y / 4)) << x << "," << y;
}

TEST(Blit, StretchGivenRightToLeftMirrors) {
	const Picture src = Gradient(4, 3);
	Picture dst(4, 3, Picture::RGBA8);
	// A rectangle whose start lies right of its end flips the picture: destination column 0 must
	// show source column 3. The second call swaps the rows in the source rectangle instead, which
	// flips vertically in the same way.
	ASSERT_TRUE(dst.Blit(src, {0, 0, 4, 3}, {4, 0, 0, 3}, Picture::Nearest));
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ(PixelBytes(dst, x, y), PixelBytes(src, 3 - x, y)) << x << "," << y;
	ASSERT_TRUE(dst.Blit(src, {0, 3, 4, 0}, {0, 0, 4, 3}, Picture::Nearest));
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ(PixelBytes(dst, x, y), PixelBytes(src, x, 2 - y)) << x << "," << y;
}

TEST(Blit, FilterValuesOutsideTheEnumerationSampleAsBilinear) {
	const Picture src = Gradient(5, 5);
	Picture bilinear(9, 9, Picture::RGBA8);
	bilinear.ClearRGBA(0, 0, 0, 0);
	ASSERT_TRUE(bilinear.Blit(src, {0, 0, 5, 5}, {0, 0, 9, 9}, Picture::Bilinear));
	// An unknown value is drawn with the bilinear filter and still reports success. Negative
	// values and the smallest int are included, so a check of the upper bound alone would not do.
	for (int value : {23, 100, -1, INT_MIN}) {
		Picture other(9, 9, Picture::RGBA8);
		other.ClearRGBA(0, 0, 0, 0);
		ASSERT_TRUE(other.Blit(src, {0, 0, 5, 5}, {0, 0, 9, 9}, Picture::Filter(value)));
		EXPECT_EQ(Bytes(other), Bytes(bilinear)) << value;
	}
	// Nearest differs from it, so the comparison above is not vacuous.
	Picture nearest(9, 9, Picture::RGBA8);
	nearest.ClearRGBA(0, 0, 0, 0);
	ASSERT_TRUE(nearest.Blit(src, {0, 0, 5, 5}, {0, 0, 9, 9}, Picture::Nearest));
	EXPECT_NE(Bytes(nearest), Bytes(bilinear));
}

TEST(Blit, EveryFilterKeepsAUniformInteriorAndRuns) {
	Picture src(16, 16, Picture::RGB8);
	src.ClearRGBA(0.5f, 0.25f, 1, 1);
	// The loop relies on the enumerators from Nearest to Blackman256 having consecutive values; a
	// filter added outside that range would not be covered.
	for (int filter = Picture::Nearest; filter <= Picture::Blackman256; ++filter) {
		SCOPED_TRACE(filter);
		Picture dst(16, 16, Picture::RGB8);
		dst.ClearRGBA(0, 0, 0, 1);
		ASSERT_TRUE(dst.BlitTransform(src, {0, 0, 16, 16}, Matrix3::Identity, Picture::Filter(filter)));
		// Far enough from the border for the widest filter (radius 8) the weights sum to one, up
		// to the rounding of the weight products.
		const uint8_t *p = dst.GetPixelAddress(8, 8);
		EXPECT_NEAR(p[0], 128, 1);
		EXPECT_NEAR(p[1], 64, 1);
		EXPECT_NEAR(p[2], 255, 1);
	}
}

// Doubling the size puts the centre of destination column 0 at 0.5 / 2 = 0.25, a quarter pixel
// short of the first source centre at 0.5. A quarter of the weight falls on the fill colour,
// leaving 0.75 * 255 = 191 on an edge and 0.75 * 0.75 * 255 = 143 in a corner. Column 1 maps to
// 0.75, between the two source centres, and stays 255.
TEST(Blit, BilinearUpscaleDarkensTheBorderTowardTheFillColour) {
	Picture src(2, 2, Picture::Gray8);
	src.ClearRGBA(1, 1, 1, 1);
	Picture dst(4, 4, Picture::Gray8);
	ASSERT_TRUE(dst.Blit(src, {0, 0, 2, 2}, {0, 0, 4, 4}, Picture::Bilinear));
	// Centre pixels only see the source; edge ones a quarter of black, corners more.
	EXPECT_EQ(dst.GetPixelAddress(1, 1)[0], 255);
	EXPECT_NEAR(dst.GetPixelAddress(0, 1)[0], 191, 2);
	EXPECT_NEAR(dst.GetPixelAddress(3, 2)[0], 191, 2);
	EXPECT_NEAR(dst.GetPixelAddress(0, 0)[0], 143, 2);
}

TEST(Blit, FilteredTranslucentColoursKeepTheirStrength) {
	for (Picture::Format format : {Picture::RGBA8, Picture::ABGR8, Picture::RGBA16, Picture::RGBAF}) {
		SCOPED_TRACE(FormatName(format));
		Picture src(8, 8, format);
		src.ClearRGBA(1, 0, 0, 128.0f / 255);
		std::vector<uint8_t> results[2];
		for (Picture::Filter filter : {Picture::Nearest, Picture::Bilinear}) {
			Picture dst(8, 8, format);
			dst.ClearRGBA(0, 0, 1, 1);
			ASSERT_TRUE(dst.BlitTransform(src, {0, 0, 8, 8}, Matrix3::Identity, filter));
			// Indexing by filter depends on Nearest and Bilinear having the values 0 and 1.
			results[filter] = PixelBytes(dst, 4, 4);
		}
		// Red over opaque blue at half strength, the same through the filter as without it.
		EXPECT_EQ(results[Picture::Bilinear], results[Picture::Nearest]);
		// With alpha 128 / 255, red gives 128 and blue keeps 255 - 128 = 127. If filtering applied
		// the alpha a second time, red would drop to about 64.
		if (format == Picture::RGBA8)
			EXPECT_EQ(results[Picture::Bilinear], (std::vector<uint8_t>{128, 0, 127, 255}));
	}
}

TEST(Blit, DifferentFormatsAreRefusedWithTheMessage) {
	test::RecordedLog log;
	Picture src(4, 4, Picture::BGRA8);
	src.ClearRGBA(1, 0, 0, 1);
	Picture dst(4, 4, Picture::RGBA8);
	dst.ClearRGBA(0, 0, 1, 1);
	const std::vector<uint8_t> before = Bytes(dst);
	EXPECT_FALSE(dst.Blit(src, {0, 0, 2, 2}, iVector2{0, 0}));
	EXPECT_FALSE(dst.Blit(src, {0, 0, 2, 2}, {0, 0, 4, 4}, Picture::Bilinear));
	EXPECT_FALSE(dst.BlitTransform(src, {0, 0, 4, 4}, Matrix3::Identity, Picture::Nearest));
	EXPECT_FALSE(dst.BlitCopy(src, {0, 0, 2, 2}, {0, 0}));
	// A default-constructed picture as the source counts as a format mismatch too and is logged,
	// which makes five messages for five calls.
	EXPECT_FALSE(dst.BlitCopy(Picture(), {0, 0, 2, 2}, {0, 0}));
	EXPECT_EQ(Bytes(dst), before);
	EXPECT_EQ(log.Take(), std::vector<std::string>(5, kMismatch));
}

TEST(Blit, FormatsWithoutFiltersAndEmptyPicturesRefuseSilently) {
	test::RecordedLog log;
	for (Picture::Format format : {Picture::GrayF, Picture::RGB555, Picture::RGB565}) {
		SCOPED_TRACE(FormatName(format));
		Picture src(3, 3, format);
		test::FillCounting(src);
		Picture dst(3, 3, format);
		dst.ClearRGBA(0, 0, 0, 1);
		const std::vector<uint8_t> before = Bytes(dst);
		EXPECT_FALSE(dst.Blit(src, {0, 0, 3, 3}, iVector2{0, 0}));
		// This source has no matching format either, yet nothing is logged: a destination format
		// without filters ends the call before the formats are compared.
		EXPECT_FALSE(dst.BlitTransform(Picture(), {0, 0, 3, 3}, Matrix3::Identity, Picture::Bilinear));
		EXPECT_EQ(Bytes(dst), before);
		// BlitCopy includes both ends, so {0, 0, 2, 2} is the whole 3 x 3 picture and all bytes
		// must match afterwards.
		EXPECT_TRUE(dst.BlitCopy(src, {0, 0, 2, 2}, {0, 0}));
		EXPECT_EQ(Bytes(dst), Bytes(src));
	}
	Picture empty;
	const Picture src = Gradient(2, 2);
	EXPECT_FALSE(empty.Blit(src, {0, 0, 2, 2}, iVector2{0, 0}));
	EXPECT_FALSE(empty.BlitTransform(src, {0, 0, 2, 2}, Matrix3::Identity, Picture::Nearest));
	EXPECT_FALSE(empty.BlitCopy(src, {0, 0, 2, 2}, {0, 0}));
	EXPECT_TRUE(log.Take().empty());
}

TEST(Blit, SourceWithoutPixelsDrawsTheFillColour) {
	// The width of 0 leaves no pixels, but the format still matches, so the calls succeed.
	// BlitCopy finds nothing to copy, while Blit treats its samples as outside the source and
	// paints red.
	const Picture src(0, 5, Picture::RGBA8);
	Picture dst(3, 3, Picture::RGBA8);
	dst.ClearRGBA(1, 1, 1, 1);
	dst.SetFillColorRGBA(1, 0, 0, 1);
	EXPECT_TRUE(dst.BlitCopy(src, {0, 0, 2, 2}, {0, 0}));
	EXPECT_EQ(PixelBytes(dst, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
	EXPECT_TRUE(dst.Blit(src, {0, 0, 2, 2}, iVector2{1, 1}));
	EXPECT_EQ(PixelBytes(dst, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
	EXPECT_EQ(PixelBytes(dst, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
	EXPECT_EQ(PixelBytes(dst, 2, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(Blit, DrawsOnlyInsideTheDestinationAndItsClipBox) {
	const Picture src = Gradient(8, 8);
	Picture dst(6, 6, Picture::RGBA8);
	dst.ClearRGBA(0, 0, 0, 0);
	ASSERT_TRUE(dst.SetClipping(1, 1, 3, 4));
	ASSERT_TRUE(dst.Blit(src, {0, 0, 8, 8}, iVector2{-2, -2}));
	for (int y = 0; y < 6; ++y)
		for (int x = 0; x < 6; ++x) {
			const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 4;
			EXPECT_EQ(PixelBytes(dst, x, y), inside ? PixelBytes(src, x + 2, y + 2) : std::vector<uint8_t>(4, 0))
			    << x << "," << y;
		}
}

TEST(Blit, EmptyAndFarRectanglesChangeNothing) {
	const Picture src = Gradient(4, 4);
	Picture dst(4, 4, Picture::RGBA8);
	dst.ClearRGBA(0, 0, 0, 0);
	const std::vector<uint8_t> before = Bytes(dst);
	EXPECT_TRUE(dst.Blit(src, {0, 0, 4, 4}, {1, 1, 1, 3}, Picture::Bilinear));
	EXPECT_TRUE(dst.Blit(src, {0, 0, 4, 4}, {10, 10, 20, 20}, Picture::Bilinear));
	// This rectangle is 2^32 - 1 pixels wide, more than an int holds, and its position is at the
	// far end of the range, so int arithmetic would overflow here. Drawing nothing still counts as
	// success.
	EXPECT_TRUE(dst.Blit(src, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, iVector2{INT_MAX, INT_MAX}));
	EXPECT_TRUE(dst.BlitTransform(src, {INT_MIN, 0, INT_MIN + 3, 4}, Matrix3::Identity, Picture::Nearest));
	EXPECT_EQ(Bytes(dst), before);
	// A rectangle spanning the whole int range still fills the picture.
	EXPECT_TRUE(dst.BlitTransform(src, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Matrix3::Identity, Picture::Nearest));
	EXPECT_EQ(Bytes(dst), Bytes(src));
}

// Samples mapped too far for 1/256-pixel steps in int, or to no number at all, lie outside the
// source like any other and read the fill colour; those that land inside still read the source.
TEST(Blit, SamplesMappedFarOrToNoNumberReadTheFillColour) {
	Picture src(2, 2, Picture::RGB8);
	src.ClearRGBA(0, 1, 0, 1);
	const std::vector<uint8_t> red{255, 0, 0}, green{0, 255, 0};
	struct Case {
		const char *name;
		iRect rect;
		Matrix3 m;
		Picture::Filter filter;
		std::vector<uint8_t> first, second; // the destination's two pixels
	};
	const float nan = std::nanf("");
	// The matrix maps pixel centres. For the case with one end inside, 0.5 * 2e6 - 999999.5 = 0.5
	// hits source column 0 and gives green, while 1.5 * 2e6 - 999999.5 = 2000000.5 is far outside
	// and gives red. In the wide span the centres map to -900000 and -300000, both left of the
	// source.
	const Case cases[] = {
	    {"translated by 2e6", {0, 0, 2, 1}, Matrix3::TranslationMatrix(Vector2(2e6f, 0)), Picture::Nearest, red, red},
	    {"scaled by 1e30", {0, 0, 2, 1}, Matrix3::ScaleMatrix(Vector2(1e30f, 1)), Picture::Nearest, red, red},
	    {"a NaN element", {0, 0, 2, 1}, Matrix3(nan, 0, 0, 0, 1, 0), Picture::Bilinear, red, red},
	    {"a wide span whose ends map far apart",
	     {0, 0, 2, 1},
	     Matrix3(600000, 0, -1200000, 0, 1, 0),
	     Picture::Bilinear,
	     red,
	     red},
	    {"one end inside, the other far",
	     {0, 0, 2, 1},
	     Matrix3::TranslationMatrix(Vector2(-999999.5f, 0)) * Matrix3::ScaleMatrix(Vector2(2e6f, 1)),
	     Picture::Nearest,
	     green,
	     red},
	    {"the far end beyond the picture", {0, 0, 3000000, 1}, Matrix3::Identity, Picture::Nearest, green, green},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Picture dst(2, 1, Picture::RGB8);
		dst.ClearRGBA(1, 1, 1, 1);
		dst.SetFillColorRGBA(1, 0, 0, 1);
		ASSERT_TRUE(dst.BlitTransform(src, c.rect, c.m, c.filter));
		EXPECT_EQ(PixelBytes(dst, 0, 0), c.first);
		EXPECT_EQ(PixelBytes(dst, 1, 0), c.second);
	}
}

TEST(Blit, OntoItselfReadsTheOldPixels) {
	Picture picture = Gradient(4, 1);
	const Picture old(picture);
	// Source and destination overlap. Copying in place from left to right would write old pixel 0
	// to column 1 and then read it back for column 2, spreading one pixel along the row.
	ASSERT_TRUE(picture.Blit(picture, {0, 0, 3, 1}, iVector2{1, 0}));
	for (int x = 1; x < 4; ++x)
		EXPECT_EQ(PixelBytes(picture, x, 0), PixelBytes(old, x - 1, 0)) << x;
}

// A Gray8 blit as AGG's plain pipeline draws it: the whole rectangle rasterised, each row's span
// sampled from the rectangle's left end, and only the writing cut to the clip box. The fill
// colour is the default black.
std::vector<uint8_t> PlainGray8Blit(const Picture &src, Picture dst, const agg::rect_i &clip, const iRect &rect,
                                    const Matrix3 &m, Picture::Filter filter) {
	using Format = agg::pixfmt_gray8;
	// dst was passed by value, so the drawing stays out of the caller's picture. The const_cast on
	// src only satisfies the accessor's parameter type, as the pipeline reads from it without
	// writing.
	agg::row_accessor<unsigned char> dst_rows(dst.GetData(), dst.GetWidth(), dst.GetHeight(), int(dst.GetStride()));
	agg::row_accessor<unsigned char> src_rows(const_cast<uint8_t *>(src.GetData()), src.GetWidth(), src.GetHeight(),
	                                          int(src.GetStride()));
	Format dst_format(dst_rows), src_format(src_rows);
	agg::renderer_base<Format> base(dst_format);
	base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
	// The corners lie on whole pixels, so coverage inside is full and no edge is softened. A
	// rectangle given right to left only reverses the winding, which AGG's default non-zero rule
	// fills as well.
	agg::rasterizer_scanline_aa<> area;
	area.move_to_d(rect.sx, rect.sy);
	area.line_to_d(rect.ex, rect.sy);
	area.line_to_d(rect.ex, rect.ey);
	area.line_to_d(rect.sx, rect.ey);
	area.close_polygon();
	// AGG takes the matrix column by column, as sx, shy, shx, sy, tx, ty, while e holds it row by
	// row; hence the order 0, 3, 1, 4, 2, 5.
	agg::trans_affine transform(m.e[0], m.e[3], m.e[1], m.e[4], m.e[2], m.e[5]);
	agg::span_interpolator_linear<> interpolator(transform);
	agg::image_accessor_clip<Format> accessor(src_format, agg::gray8(0));
	agg::image_filter_lut lut;
	// The weights come from the engine's own table, so a difference from BlitTransform points at
	// sample positions, blending or clipping and not at the filter's shape.
	ComputeImageFilterLut(lut, filter);
	agg::span_image_filter_gray<agg::image_accessor_clip<Format>, agg::span_interpolator_linear<>> generator(
	    accessor, interpolator, lut);
	agg::span_allocator<agg::gray8> spans;
	agg::scanline_u8 covers;
	agg::render_scanlines_aa(area, covers, base, spans, generator);
	return Bytes(dst);
}

TEST(Blit, FilteredSamplesDoNotDependOnWhereTheClipBoxCutsTheRectangle) {
	Picture src(5, 4, Picture::Gray8);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 5; ++x)
			src.GetPixelAddress(x, y)[0] = uint8_t(x * 50 + y * 10);
	// Builds the destination-to-source matrix of a stretch, read from right to left: move the
	// target corner to the origin, scale, then move to the source corner. Stretching 5 columns
	// onto -3 to 6 sends column 0's centre to (0.5 + 3) * 5 / 9, about 1.94. A target given right
	// to left makes the scale negative.
	const auto stretch = [](const iRect &from, const iRect &to) {
		const Vector2 scale(float(from.ex - from.sx) / float(to.ex - to.sx),
		                    float(from.ey - from.sy) / float(to.ey - to.sy));
		return Matrix3::TranslationMatrix(Vector2(float(from.sx), float(from.sy))) * Matrix3::ScaleMatrix(scale) *
		       Matrix3::TranslationMatrix(Vector2(-float(to.sx), -float(to.sy)));
	};
	struct Case {
		iRect rect;
		agg::rect_i clip; // the destination's clip box, ends included
		Matrix3 m;
		Picture::Filter filter;
	};
	const Case cases[] = {
	    {{-3, -2, 6, 12}, {0, 0, 9, 9}, stretch({0, 0, 5, 4}, {-3, -2, 6, 12}), Picture::Bilinear},
	    {{-7, 1, 9, 8}, {0, 0, 9, 9}, stretch({0, 0, 5, 4}, {-7, 1, 9, 8}), Picture::Bicubic},
	    {{0, 0, 10, 10}, {3, 2, 8, 6}, stretch({0, 0, 5, 4}, {0, 0, 10, 10}), Picture::Bilinear},
	    {{-5, -5, 13, 11}, {2, 1, 9, 9}, stretch({1, 0, 4, 4}, {-5, -5, 13, 11}), Picture::Hanning},
	    {{-4, 0, 10, 10}, {0, 0, 9, 9}, Matrix3(0.37f, 0.11f, 0.9f, -0.05f, 0.29f, 0.6f), Picture::Bilinear},
	    {{12, 3, -6, 9}, {0, 0, 9, 9}, stretch({0, 0, 5, 4}, {12, 3, -6, 9}), Picture::Mitchell},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect.sx << "," << c.rect.sy << "," << c.rect.ex << "," << c.rect.ey);
		Picture dst(10, 10, Picture::Gray8);
		dst.ClearRGBA(0.5f, 0.5f, 0.5f, 1);
		ASSERT_TRUE(dst.SetClipping(c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2));
		Picture before(dst);
		ASSERT_TRUE(dst.BlitTransform(src, c.rect, c.m, c.filter));
		EXPECT_EQ(Bytes(dst), PlainGray8Blit(src, before, c.clip, c.rect, c.m, c.filter));
	}
	// One pixel where stepping from the clip box's edge instead gave 86.
	Picture dst(10, 10, Picture::Gray8);
	dst.ClearRGBA(0, 0, 0, 1);
	ASSERT_TRUE(dst.Blit(src, {0, 0, 5, 4}, {-3, -2, 6, 12}, Picture::Bilinear));
	// The centre of (0, 4) maps to about (1.94, 1.86), where exact bilinear weights give about
	// 85.8. The byte thus depends on how the sample position is rounded along the span, which must
	// start at the rectangle's left end at -3 and not at column 0.
	EXPECT_EQ(dst.GetPixelAddress(0, 4)[0], 85);
}

TEST(BlitCopy, CopiesRawBytesWithBothEndsIncluded) {
	Picture src(8, 8, Picture::RGBA8);
	test::FillCounting(src);
	struct Case {
		iRect rect;
		iVector2 pos;
		int columns, rows; // copied from the source's corner (sx, sy) clipped to 0
	};
	// The rectangle {-2, 0, 1, 0} loses its two columns left of the source, and the remaining
	// columns 0 and 1 land at 2 and 3, not at the given position. An end before the start copies
	// nothing.
	const Case cases[] = {
	    {{0, 0, 4, 4}, {10, 10}, 5, 5},
	    {{0, 0, 0, 0}, {3, 4}, 1, 1},
	    {{0, 0, 8, 8}, {0, 0}, 8, 8},
	    {{-2, 0, 1, 0}, {0, 0}, 2, 1},
	    {{2, 2, 1, 5}, {0, 0}, 0, 0},
	    {{6, 6, 100, 100}, {18, 18}, 2, 2},
	    {{0, 0, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, 0, 0},
	    {{INT_MIN, INT_MIN, 0, 0}, {0, 0}, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect.sx << "," << c.rect.sy << "," << c.rect.ex << "," << c.rect.ey);
		Picture dst(20, 20, Picture::RGBA8);
		dst.ClearRGBA(0, 0, 0, 0);
		ASSERT_TRUE(dst.BlitCopy(src, c.rect, c.pos));
		const int sx = std::max(c.rect.sx, 0), sy = std::max(c.rect.sy, 0);
		// Clipping the start of the source moves the target by the same amount. For a start of
		// INT_MIN that is 2^31, one more than an int can hold, so the sum is made in 64 bits.
		const int64_t dx = int64_t(c.pos.x) + sx - c.rect.sx, dy = int64_t(c.pos.y) + sy - c.rect.sy;
		int copied = 0;
		for (int y = 0; y < 20; ++y)
			for (int x = 0; x < 20; ++x) {
				const bool inside = x >= dx && x < dx + c.columns && y >= dy && y < dy + c.rows;
				copied += inside;
				EXPECT_EQ(PixelBytes(dst, x, y),
				          inside ? PixelBytes(src, int(sx + x - dx), int(sy + y - dy)) : std::vector<uint8_t>(4, 0))
				    << x << "," << y;
			}
		EXPECT_EQ(copied, c.columns * c.rows);
	}
}

TEST(BlitCopy, OntoItselfShiftsWithoutSmearing) {
	// All four directions are needed, because a copy order that keeps overlapping rows or pixels
	// intact in one direction overwrites them too early in the opposite one.
	for (iVector2 shift : {iVector2{0, 1}, iVector2{1, 0}, iVector2{0, -1}, iVector2{-1, 0}}) {
		SCOPED_TRACE(testing::Message() << shift.x << "," << shift.y);
		Picture picture(5, 5, Picture::RGB16);
		test::FillCounting(picture);
		const Picture old(picture);
		ASSERT_TRUE(picture.BlitCopy(picture, {0, 0, 4, 4}, shift));
		for (int y = 0; y < 5; ++y)
			for (int x = 0; x < 5; ++x) {
				const int ox = x - shift.x, oy = y - shift.y;
				const bool moved = ox >= 0 && ox < 5 && oy >= 0 && oy < 5;
				EXPECT_EQ(PixelBytes(picture, x, y), PixelBytes(old, moved ? ox : x, moved ? oy : y)) << x << "," << y;
			}
	}
}

TEST(BlitCopy, EveryFormatMovesItsPixelWidth) {
	for (Picture::Format format : test::kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture src(3, 2, format);
		test::FillCounting(src);
		Picture dst(3, 2, format);
		std::memset(dst.GetData(), 0, dst.GetBufferSize());
		ASSERT_TRUE(dst.BlitCopy(src, {1, 0, 2, 1}, {0, 0}));
		EXPECT_EQ(PixelBytes(dst, 0, 0), PixelBytes(src, 1, 0));
		EXPECT_EQ(PixelBytes(dst, 1, 1), PixelBytes(src, 2, 1));
		EXPECT_EQ(PixelBytes(dst, 2, 0), std::vector<uint8_t>(Picture::GetBytesPerPixel(format), 0));
	}
}

} // namespace
} // namespace vx
