#include "engine/picture/picture.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/picture/picture_test_support.h"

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

TEST(Blit, SamplesOutsideTheSourceReadTheFillColour) {
	struct Case {
		Picture::Format format;
		std::vector<uint8_t> expected;
	};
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
			results[filter] = PixelBytes(dst, 4, 4);
		}
		// Red over opaque blue at half strength, the same through the filter as without it.
		EXPECT_EQ(results[Picture::Bilinear], results[Picture::Nearest]);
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
		EXPECT_FALSE(dst.BlitTransform(Picture(), {0, 0, 3, 3}, Matrix3::Identity, Picture::Bilinear));
		EXPECT_EQ(Bytes(dst), before);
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

TEST(Blit, EmptyAndFarRectanglesAndWildMatricesChangeNothing) {
	const Picture src = Gradient(4, 4);
	Picture dst(4, 4, Picture::RGBA8);
	dst.ClearRGBA(0, 0, 0, 0);
	const std::vector<uint8_t> before = Bytes(dst);
	const float nan = std::nanf("");
	EXPECT_TRUE(dst.Blit(src, {0, 0, 4, 4}, {1, 1, 1, 3}, Picture::Bilinear));
	EXPECT_TRUE(dst.Blit(src, {0, 0, 4, 4}, {10, 10, 20, 20}, Picture::Bilinear));
	EXPECT_TRUE(dst.Blit(src, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, iVector2{INT_MAX, INT_MAX}));
	EXPECT_TRUE(dst.BlitTransform(src, {INT_MIN, 0, INT_MIN + 3, 4}, Matrix3::Identity, Picture::Nearest));
	EXPECT_TRUE(dst.BlitTransform(src, {0, 0, 4, 4}, Matrix3(nan, 0, 0, 0, 1, 0), Picture::Bilinear));
	EXPECT_TRUE(dst.BlitTransform(src, {0, 0, 4, 4}, Matrix3::ScaleMatrix(Vector2(1e30f, 1)), Picture::Nearest));
	// Just past the interpolator's range: a wide span whose ends map far apart.
	EXPECT_TRUE(dst.BlitTransform(src, {0, 0, 4, 1}, Matrix3(600000, 0, -1200000, 0, 1, 0), Picture::Bilinear));
	EXPECT_EQ(Bytes(dst), before);
	// A rectangle spanning the whole int range still fills the picture.
	EXPECT_TRUE(dst.BlitTransform(src, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Matrix3::Identity, Picture::Nearest));
	EXPECT_EQ(Bytes(dst), Bytes(src));
}

TEST(Blit, OntoItselfReadsTheOldPixels) {
	Picture picture = Gradient(4, 1);
	const Picture old(picture);
	ASSERT_TRUE(picture.Blit(picture, {0, 0, 3, 1}, iVector2{1, 0}));
	for (int x = 1; x < 4; ++x)
		EXPECT_EQ(PixelBytes(picture, x, 0), PixelBytes(old, x - 1, 0)) << x;
}

TEST(BlitCopy, CopiesRawBytesWithBothEndsIncluded) {
	Picture src(8, 8, Picture::RGBA8);
	test::FillCounting(src);
	struct Case {
		iRect rect;
		iVector2 pos;
		int columns, rows; // copied from the source's corner (sx, sy) clipped to 0
	};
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
