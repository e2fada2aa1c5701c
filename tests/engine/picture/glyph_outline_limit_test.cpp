#include "engine/picture/freetype/glyph_outline_limit.h"

#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"
#include "tests/engine/picture/font_test_support.h"
#include "tests/engine/picture/truetype_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// The rule alone, on outlines made by hand: a slot holding the points at a pixel size.
struct Outline {
	FT_FaceRec face{};
	FT_SizeRec size{};
	FT_GlyphSlotRec slot{};
	std::vector<FT_Vector> points;

	Outline(unsigned pixels_per_em, std::vector<FT_Vector> points_) : points(std::move(points_)) {
		size.metrics.x_ppem = size.metrics.y_ppem = FT_UShort(pixels_per_em);
		slot.format = FT_GLYPH_FORMAT_OUTLINE;
		slot.outline.points = points.data();
		slot.outline.n_points = short(points.size());
		face.size = &size;
		face.glyph = &slot;
	}
};

constexpr FT_Pos Px(int64_t pixels) { return FT_Pos(pixels * 64); }

TEST(GlyphOutlineLimitTest, OutlinesFitWithinEightEmAndTheirAreaBound) {
	const FT_Pos far = std::numeric_limits<FT_Pos>::max(), near_far = std::numeric_limits<FT_Pos>::min();
	struct Case {
		const char *what;
		unsigned ppem;
		std::vector<FT_Vector> points;
		bool fits;
	};
	const Case cases[] = {
	    {"a 1 em square", 12, {{0, 0}, {Px(12), 0}, {Px(12), Px(12)}, {0, Px(12)}}, true},
	    {"8 em to the right", 12, {{0, 0}, {Px(96), Px(1)}}, true},
	    {"past 8 em to the right", 12, {{0, 0}, {Px(96) + 1, Px(1)}}, false},
	    {"8 em to the left", 12, {{-Px(96), 0}, {0, Px(1)}}, true},
	    {"past 8 em to the left", 12, {{-Px(96) - 1, 0}, {0, Px(1)}}, false},
	    {"8 em up", 200, {{0, 0}, {Px(1), Px(1600)}}, true},
	    {"past 8 em up", 200, {{0, 0}, {Px(1), Px(1600) + 1}}, false},
	    {"past 8 em down", 200, {{0, -Px(1600) - 1}, {Px(1), 0}}, false},
	    // Beneath 8 pixels per em, 64 pixels are allowed.
	    {"64 px at 1 px per em", 1, {{0, -Px(64)}, {Px(64), 0}}, true},
	    {"past 64 px at 1 px per em", 1, {{0, -Px(64) - 1}, {Px(1), 0}}, false},
	    {"64 px with no size", 0, {{0, 0}, {Px(64), Px(64)}}, true},
	    {"past 64 px with no size", 0, {{0, 0}, {Px(65), Px(1)}}, false},
	    // A box away from the origin counts only its own pixels.
	    {"a thin box far out", 8192, {{Px(60000), Px(60000)}, {Px(60001), Px(61000)}}, true},
	    // 2^28 pixels: 16384 square fits, one more row does not, a fraction into it counts whole.
	    {"16384 square", 2048, {{-Px(8192), -Px(8192)}, {Px(8192), Px(8192)}}, true},
	    {"16384 by 16385", 2048, {{-Px(8192), -Px(8192)}, {Px(8192), Px(8193)}}, false},
	    {"16384 by a bit more", 2048, {{-Px(8192), -Px(8192) - 1}, {Px(8192), Px(8192)}}, false},
	    {"17600 square at 1100 px", 1100, {{-Px(8800), -Px(8800)}, {Px(8800), Px(8800)}}, false},
	    // Points at the ends of the coordinate range are refused, never subtracted.
	    {"the largest coordinate", 8192, {{0, 0}, {far, far}}, false},
	    {"the least coordinate", 8192, {{near_far, near_far}, {0, 0}}, false},
	    {"both ends", 8192, {{near_far, 0}, {far, 0}}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Outline outline(c.ppem, c.points);
		EXPECT_EQ(GlyphOutlineFits(outline.face), c.fits);
	}
	// No outline, nothing to rasterise: a glyph without points and a bitmap glyph fit.
	Outline empty(12, {});
	EXPECT_TRUE(GlyphOutlineFits(empty.face));
	Outline bitmap(12, {{0, 0}, {far, far}});
	bitmap.slot.format = FT_GLYPH_FORMAT_BITMAP;
	EXPECT_TRUE(GlyphOutlineFits(bitmap.face));
}

// A font of 256 units per em: a 1 em square, slivers reaching exactly 8 em and one unit past
// it in each direction, a glyph reaching 100 em below the baseline as a malformed font's did,
// and a 16 em square.
class GlyphOutlineLimitFontTest : public FontFilesystem {
protected:
	void SetUp() override {
		FontFilesystem::SetUp();
		const std::string font =
		    TrueTypeFont(256, {
		                          {'A', {{0, 0}, {256, 0}, {256, 256}, {0, 256}}, 256},
		                          {'d', {{0, 0}, {4, 0}, {4, -2048}}, 256},
		                          {'D', {{0, 0}, {4, 0}, {4, -2049}}, 256},
		                          {'u', {{0, 0}, {4, 2048}, {0, 4}}, 256},
		                          {'U', {{0, 0}, {4, 2049}, {0, 4}}, 256},
		                          {'l', {{-2048, 0}, {0, 0}, {0, 4}}, 256},
		                          {'L', {{-2049, 0}, {0, 0}, {0, 4}}, 256},
		                          {'r', {{0, 0}, {2048, 0}, {0, 4}}, 256},
		                          {'R', {{0, 0}, {2049, 0}, {0, 4}}, 256},
		                          {'F', {{0, 0}, {4, 0}, {940, -25600}}, 300},
		                          {'Q', {{-2048, -2048}, {2048, -2048}, {2048, 2048}, {-2048, 2048}}, 256},
		                      });
		ASSERT_TRUE(Write("@mem/limits.ttf", font.data(), font.size()));
	}
};

bool Empty(const GlyphInfo &info) {
	return info.rect.sx == 0 && info.rect.sy == 0 && info.rect.ex == 0 && info.rect.ey == 0 && info.advance.x == 0 &&
	       info.advance.y == 0;
}

TEST_F(GlyphOutlineLimitFontTest, GlyphsReachingTooFarAreNoGlyphsAndAreNotRasterised) {
	struct Case {
		float size;
		uint32_t code_point;
		bool given;
	};
	const Case cases[] = {
	    {12, 'A', true},
	    {12, 'd', true},
	    {12, 'D', false},
	    {12, 'u', true},
	    {12, 'U', false},
	    {12, 'l', true},
	    {12, 'L', false},
	    {12, 'r', true},
	    {12, 'R', false},
	    {12, 'F', false},
	    {12, 'Q', true},
	    {200, 'd', true},
	    {200, 'D', false},
	    {200, 'F', false},
	    {1, 'D', true},
	    {1, 'F', false},
	    {1100, 'Q', false},
	    {FontEngine::kMaxSize, 'd', true},
	    {FontEngine::kMaxSize, 'D', false},
	    {FontEngine::kMaxSize, 'F', false},
	    {FontEngine::kMaxSize, 'Q', false},
	};
	for (bool hinting : {false, true}) {
		FontEngine font;
		ASSERT_TRUE(font.SetFont("@mem/limits.ttf", hinting));
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << char(c.code_point) << " at " << c.size << (hinting ? " hinted" : ""));
			font.SetSize(c.size);
			ASSERT_EQ(font.GetSize(), c.size);
			// The square is looked up first, and what AGG's engine prepared last is noted.
			const agg::glyph_cache *square = font.cache.glyph('A');
			ASSERT_TRUE(square);
			const agg::rect_i prepared_bounds = font.engine.bounds();
			const unsigned prepared_bytes = font.engine.data_size();
			const agg::glyph_cache *glyph = font.cache.glyph(c.code_point);
			EXPECT_EQ(glyph != nullptr, c.given);
			const GlyphInfo info = font.GetGlyphInfo(c.code_point);
			EXPECT_EQ(Empty(info), !c.given);
			float x = 1, y = 1;
			EXPECT_EQ(font.GetKerning('A', c.code_point, x, y), c.given);
			if (c.given) {
				EXPECT_EQ(info.advance.x, c.size);
				continue;
			}
			// Refused before AGG rasterised it: the engine still holds the glyph it prepared
			// before, the cache made no record and the kerning links still end at the square.
			EXPECT_EQ(font.cache.last_glyph(), square);
			EXPECT_EQ(font.engine.bounds().x1, prepared_bounds.x1);
			EXPECT_EQ(font.engine.bounds().y1, prepared_bounds.y1);
			EXPECT_EQ(font.engine.bounds().x2, prepared_bounds.x2);
			EXPECT_EQ(font.engine.bounds().y2, prepared_bounds.y2);
			EXPECT_EQ(font.engine.data_size(), prepared_bytes);
			// Text measures as without it.
			const fRect with = font.GetTextRect(std::string({'A', char(c.code_point), 'A'}).c_str(), 3, 0);
			const fRect without = font.GetTextRect("AA", 3, 0);
			EXPECT_EQ(with.sx, without.sx);
			EXPECT_EQ(with.sy, without.sy);
			EXPECT_EQ(with.ex, without.ex);
			EXPECT_EQ(with.ey, without.ey);
		}
	}
}

// A picture of 40 x 24 RGBA8 cleared to grey, drawn on in white.
Picture Canvas() {
	Picture picture(40, 24, Picture::RGBA8);
	picture.ClearRGBA(0.25f, 0.25f, 0.25f, 1);
	picture.SetFillColorRGBA(1, 1, 1, 1);
	return picture;
}

std::string Bytes(const Picture &picture) {
	return std::string(reinterpret_cast<const char *>(picture.GetData()), picture.GetBufferSize());
}

TEST_F(GlyphOutlineLimitFontTest, RefusedGlyphsDrawNothingAndOrdinaryOnesDrawTheirPixels) {
	FontEngine font;
	ASSERT_TRUE(font.SetFont("@mem/limits.ttf"));
	font.SetSize(8);
	// Two 8 px squares side by side on the baseline at y = 20 from x = 3, every pixel (nearly)
	// white, nothing around them touched.
	Picture squares = Canvas();
	squares.DrawText(font, "AA", 3, 20);
	const Picture blank = Canvas();
	for (int y = 0; y < 24; ++y)
		for (int x = 0; x < 40; ++x) {
			const bool inside = y >= 12 && y < 20 && x >= 3 && x < 19;
			const size_t at = size_t(y) * squares.GetStride() + size_t(x) * 4;
			for (int channel = 0; channel < 4; ++channel) {
				const uint8_t value = squares.GetData()[at + channel];
				if (inside)
					ASSERT_GE(value, 250) << x << ", " << y << ", channel " << channel;
				else
					ASSERT_EQ(value, blank.GetData()[at + channel]) << x << ", " << y << ", channel " << channel;
			}
		}
	// Glyphs refused at this size are skipped by the text and leave the pen where it was.
	for (const char *text : {"ADA", "AFFA", "DAULAR"}) {
		SCOPED_TRACE(text);
		Picture picture = Canvas();
		picture.DrawText(font, text, 3, 20);
		EXPECT_TRUE(Bytes(picture) == Bytes(squares));
	}
	Picture glyph = Canvas();
	for (uint32_t code_point : {'D', 'F', 'U', 'L', 'R'})
		glyph.DrawGlyph(font, code_point, 20, 20);
	EXPECT_TRUE(Bytes(glyph) == Bytes(blank));
	// The slivers reaching exactly 8 em draw.
	glyph.DrawGlyph(font, 'd', 20, 10);
	EXPECT_FALSE(Bytes(glyph) == Bytes(blank));
}

} // namespace
} // namespace vx::test
