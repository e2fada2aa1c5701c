#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"

#include "tests/engine/picture/font_test_support.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

using GlyphDrawingTest = FontFilesystem;

// White glyphs on a black Gray8 picture: each pixel's value is the glyph's coverage.
Picture Canvas(unsigned width = 64, unsigned height = 32) {
	Picture picture(width, height, Picture::Gray8);
	picture.ClearRGBA(0, 0, 0);
	picture.SetFillColorRGBA(1, 1, 1);
	return picture;
}

// The smallest box (inclusive) holding every non-zero pixel; {0, 0, -1, -1} when there is none.
iRect Covered(const Picture &picture) {
	iRect box{int32_t(picture.GetWidth()), int32_t(picture.GetHeight()), -1, -1};
	for (int y = 0; y < int(picture.GetHeight()); ++y)
		for (int x = 0; x < int(picture.GetWidth()); ++x)
			if (picture.GetPixelAddress(x, y)[0]) {
				box.sx = std::min(box.sx, x);
				box.sy = std::min(box.sy, y);
				box.ex = std::max(box.ex, x);
				box.ey = std::max(box.ey, y);
			}
	return box.ex < 0 ? iRect{0, 0, -1, -1} : box;
}

void ExpectBox(const iRect &box, iRect expected) {
	EXPECT_EQ(box.sx, expected.sx);
	EXPECT_EQ(box.sy, expected.sy);
	EXPECT_EQ(box.ex, expected.ex);
	EXPECT_EQ(box.ey, expected.ey);
}

TEST_F(GlyphDrawingTest, AGlyphCoversItsRectangleAroundTheRoundedOrigin) {
	FontEngine font;
	struct Case {
		float x, y;
		iRect covered; // 'A' at size 12 has the rectangle {0, -9, 9, 0}
	};
	const Case cases[] = {
	    {10, 15, {10, 6, 18, 14}},         {10.5f, 15.5f, {11, 7, 19, 15}}, // halves round away from zero
	    {10.49f, 15.49f, {10, 6, 18, 14}}, {-0.5f, 15, {0, 6, 7, 14}},      // origin -1: the left column is clipped
	    {-1.5f, 15, {0, 6, 6, 14}},                                         // origin -2
	    {60, 14, {60, 5, 63, 13}},                                          // clipped at the right
	    {10, 4, {10, 0, 18, 3}},                                            // clipped at the top
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
		Picture picture = Canvas();
		picture.DrawGlyph(font, 'A', c.x, c.y);
		ExpectBox(Covered(picture), c.covered);
	}
	// Whole pixels only: a glyph drawn at 10.4 is the one drawn at 10, byte for byte.
	Picture a = Canvas(), b = Canvas();
	a.DrawGlyph(font, 'A', 10.4f, 15);
	b.DrawGlyph(font, 'A', 10, 15);
	EXPECT_EQ(Bytes(a), Bytes(b));
}

// DrawText equals DrawGlyph at each pen position that the advances and kerning give.
TEST_F(GlyphDrawingTest, TextPlacesGlyphsAtRoundedPenPositionsWithKerning) {
	FontEngine font;
	struct Case {
		const char *text;
		float size, x, y;
		std::vector<std::pair<uint32_t, float>> glyphs; // code point and its x
	};
	const float a12 = 8.203125f;
	font.SetSize(48);
	const float a48 = font.GetGlyphInfo('A').advance.x;
	const Case cases[] = {
	    // 10.5 → 11, 18.703125 → 19, 26.90625 → 27.
	    {"AAA", 12, 10.5f, 20, {{'A', 11}, {'A', 19}, {'A', 27}}},
	    {"AAA", 12, -0.5f, 20, {{'A', -1}, {'A', -0.5f + a12}, {'A', -0.5f + 2 * a12}}},
	    // V moves left by the pair's kerning (-3 at 48 px); the first glyph is never kerned.
	    {"AV", 48, 2, 40, {{'A', 2}, {'V', 2 + a48 - 3}}},
	    // A line feed is a glyph like any other (the missing-glyph box here), not a new line.
	    {"A\nA", 12, 0, 20, {{'A', 0}, {'\n', a12}, {'A', a12 + 7.203125f}}},
	    // Code points above U+FFFF keep their own glyphs.
	    {"\xF0\x9F\x98\x80", 12, 3, 20, {{0x1F600, 3}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		font.SetSize(c.size);
		Picture text = Canvas(128, 48), glyphs = Canvas(128, 48);
		text.DrawText(font, c.text, c.x, c.y);
		for (const auto &[code_point, x] : c.glyphs)
			glyphs.DrawGlyph(font, code_point, x, c.y);
		EXPECT_EQ(Bytes(text), Bytes(glyphs));
		EXPECT_NE(Covered(text).ex, -1);
	}
	// U+F600 (missing) and U+1F600 differ.
	font.SetSize(12);
	Picture smiley = Canvas(), missing = Canvas();
	smiley.DrawGlyph(font, 0x1F600, 3, 20);
	missing.DrawGlyph(font, 0xF600, 3, 20);
	EXPECT_NE(Bytes(smiley), Bytes(missing));
}

TEST_F(GlyphDrawingTest, GlyphsUseTheFillColourWhateverTheModes) {
	FontEngine font;
	Picture drawn = Canvas(), reference = Canvas();
	drawn.SetFillMode(Picture::BrushNone);
	drawn.SetPenMode(Picture::PenNone);
	drawn.SetPenColorRGBA(0, 0, 0);
	drawn.DrawText(font, "Hi", 5, 20);
	reference.DrawText(font, "Hi", 5, 20);
	EXPECT_EQ(Bytes(drawn), Bytes(reference));
	// Half-transparent white gives half the coverage (48 px stems have fully covered pixels).
	font.SetSize(48);
	Picture half = Canvas();
	half.SetFillColorRGBA(1, 1, 1, 0.5f);
	half.DrawGlyph(font, 'H', 5, 30);
	Picture full = Canvas();
	full.DrawGlyph(font, 'H', 5, 30);
	int solid = 0;
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 64; ++x)
			if (full.GetPixelAddress(x, y)[0] == 255) {
				++solid;
				EXPECT_EQ(half.GetPixelAddress(x, y)[0], 128);
			}
	EXPECT_GT(solid, 10);
}

TEST_F(GlyphDrawingTest, EveryFormatBlendsTheCoverageInItsOwnChannels) {
	FontEngine font;
	font.SetSize(24); // stems with fully covered pixels as well as edges
	Picture coverage = Canvas(24, 24);
	coverage.DrawGlyph(font, 'W', 1, 20);
	int full = 0, partial = 0;
	for (uint8_t cover : Bytes(coverage)) {
		full += cover == 255;
		partial += cover > 0 && cover < 255;
	}
	ASSERT_GT(full, 10);
	ASSERT_GT(partial, 10);
	for (Picture::Format format : kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture picture(24, 24, format), blended(24, 24, format), opaque(1, 1, format), clear(1, 1, format);
		picture.ClearRGBA(0, 0, 0, 0);
		blended.ClearRGBA(0, 0, 0, 0);
		clear.ClearRGBA(0, 0, 0, 0);
		opaque.PutPixelRGBA(0, 0, 0.25f, 0.5f, 1, 1);
		picture.SetFillColorRGBA(0.25f, 0.5f, 1, 1);
		picture.DrawGlyph(font, 'W', 1, 20);
		const unsigned size = Picture::GetBytesPerPixel(format);
		for (int y = 0; y < 24; ++y)
			for (int x = 0; x < 24; ++x) {
				const uint8_t cover = coverage.GetPixelAddress(x, y)[0];
				const uint8_t *pixel = picture.GetPixelAddress(x, y);
				if (cover == 0) {
					EXPECT_EQ(std::memcmp(pixel, clear.GetData(), size), 0) << x << "," << y;
				} else if (cover == 255) {
					EXPECT_EQ(std::memcmp(pixel, opaque.GetData(), size), 0) << x << "," << y;
				}
				// An opaque colour at coverage c blends as the colour with alpha c / 255 does.
				blended.BlendPixelRGBA(x, y, 0.25f, 0.5f, 1, float(cover) / 255);
			}
		const bool eight_bit = format == Picture::Gray8 || (format >= Picture::RGB8 && format <= Picture::ABGR8);
		if (eight_bit) {
			EXPECT_EQ(Bytes(picture), Bytes(blended));
		}
	}
}

TEST_F(GlyphDrawingTest, ClippingKeepsGlyphsInsideTheBox) {
	FontEngine font;
	Picture whole = Canvas(), clipped = Canvas();
	whole.DrawText(font, "WWW", 2, 20);
	clipped.SetClipping(8, 10, 20, 16);
	clipped.DrawText(font, "WWW", 2, 20);
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 64; ++x) {
			const bool inside = x >= 8 && x <= 20 && y >= 10 && y <= 16;
			EXPECT_EQ(clipped.GetPixelAddress(x, y)[0], inside ? whole.GetPixelAddress(x, y)[0] : 0) << x << "," << y;
		}
	// An empty clip box draws nothing.
	Picture none = Canvas();
	none.SetClipping(100, 100, 200, 200);
	none.DrawText(font, "WWW", 2, 20);
	EXPECT_EQ(Covered(none).ex, -1);
}

TEST_F(GlyphDrawingTest, NothingToDrawIsNoError) {
	FontEngine font;
	Picture picture = Canvas();
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	picture.DrawText(font, "", 5, 20);
	picture.DrawText(font, nullptr, 5, 20);
	picture.DrawText(font, "   ", 5, 20);
	for (float far : {nan, inf, -inf, 1e30f, -1e30f, 2147483520.0f, 1e9f}) {
		picture.DrawGlyph(font, 'A', far, 20);
		picture.DrawGlyph(font, 'A', 20, far);
		picture.DrawText(font, "AVA", far, far);
	}
	EXPECT_EQ(Covered(picture).ex, -1);
	// An empty picture and a font engine without a font draw nothing.
	Picture empty;
	empty.DrawText(font, "AV", 0, 10);
	empty.DrawGlyph(font, 'A', 0, 10);
	ASSERT_TRUE(Write("@mem/text.ttf", "nope", 4));
	EXPECT_FALSE(font.SetFont("@mem/text.ttf"));
	picture.DrawText(font, "AV", 5, 20);
	picture.DrawGlyph(font, 'A', 5, 20);
	EXPECT_EQ(Covered(picture).ex, -1);
}

TEST_F(GlyphDrawingTest, TextCutShortInsideASequenceIsNeverReadPastItsEnd) {
	FontEngine font;
	// Each text sits in a block of exactly its bytes, so a read past the NUL is caught.
	for (const char *source : {"A\xE2", "A\xF0\x9F", "A\xF0", "\xC3", "A\xE2\x82"}) {
		SCOPED_TRACE(testing::Message() << std::strlen(source));
		const size_t size = std::strlen(source) + 1;
		char *text = static_cast<char *>(std::malloc(size));
		std::memcpy(text, source, size);
		Picture picture = Canvas();
		picture.DrawText(font, text, 5, 20);
		font.GetTextRect(text, 0, 0);
		float x, y;
		font.GetKerning(text, text, x, y);
		std::free(text);
	}
}

// Font engines share nothing: two threads, each with its own engine and picture, draw what one
// thread draws alone.
TEST_F(GlyphDrawingTest, SeparateFontEnginesDrawOnSeparateThreads) {
	const auto draw = [](std::vector<uint8_t> &out) {
		FontEngine font;
		font.SetSize(20);
		Picture picture = Canvas(128, 32);
		for (int i = 0; i < 20; ++i)
			picture.DrawText(font, "Kerning: AV To Wa", float(i % 3), 24);
		out = Bytes(picture);
	};
	std::vector<uint8_t> alone, first, second;
	draw(alone);
	std::thread a(draw, std::ref(first)), b(draw, std::ref(second));
	a.join();
	b.join();
	EXPECT_EQ(first, alone);
	EXPECT_EQ(second, alone);
}

// Glyphs kept from one call to the next give the bytes of glyphs rendered anew: one font engine
// drawing a run of texts and glyphs at changing sizes, hinting and fonts, against a fresh engine
// for every call, which renders each glyph for that call alone. The large sizes pass the amount a
// reset keeps, so that both a kept and an emptied cache are met.
TEST_F(GlyphDrawingTest, GlyphsKeptAcrossCallsDrawTheBytesOfGlyphsRenderedAnew) {
	ASSERT_TRUE(WriteDefaultFont("@mem/second.ttf"));
	struct Call {
		const char *font;
		bool hinting;
		float size;
		const char *text; // null: DrawGlyph of code_point
		uint32_t code_point;
		float x, y;
	};
	const Call calls[] = {
	    {"@core/fonts/default.ttf", false, 12, "AV Wave, to-day!", 0, 3.5f, 20},
	    {"@core/fonts/default.ttf", false, 12, "Wave AV", 0, -2.5f, 40.5f},
	    {"@core/fonts/default.ttf", false, 12, nullptr, 'g', 100.25f, 60},
	    {"@core/fonts/default.ttf", true, 12, "AV Wave, hinted", 0, 3.5f, 80},
	    {"@core/fonts/default.ttf", false, 12, "AV Wave, again", 0, 3.5f, 100},
	    {"@core/fonts/default.ttf", false, 17.5f, "size 17.5 \xc3\xa9\xe2\x82\xac", 0, 10, 120},
	    {"@mem/second.ttf", false, 12, "the second file", 0, 10, 140},
	    {"@core/fonts/default.ttf", false, 12, nullptr, 0x1F600, 200, 150},
	    {"@core/fonts/default.ttf", false, 12, "", 0, 0, 0},
	    {"@core/fonts/default.ttf", false, 900, "Wg@M", 0, -300, 700},
	    {"@core/fonts/default.ttf", false, 900, "M@gW#%&", 0, -100, 650},
	    {"@core/fonts/default.ttf", false, 900, nullptr, 'W', 150, 800},
	    {"@core/fonts/default.ttf", false, 12, "AV Wave, after the large ones", 0, 3.5f, 180},
	    {"@core/fonts/default.ttf", false, 12, nullptr, 'g', 280.75f, 60},
	};
	Picture kept(320, 260, Picture::RGBA8), anew(320, 260, Picture::RGBA8);
	for (Picture *picture : {&kept, &anew}) {
		picture->ClearRGBA(0.9f, 0.8f, 0.7f, 0.6f);
		picture->SetFillColorRGBA(0.1f, 0.2f, 0.6f, 0.8f);
	}
	FontEngine font;
	auto draw = [](Picture &picture, FontEngine &engine, const Call &call) {
		ASSERT_TRUE(engine.SetFont(call.font, call.hinting));
		engine.SetSize(call.size);
		if (call.text)
			picture.DrawText(engine, call.text, call.x, call.y);
		else
			picture.DrawGlyph(engine, call.code_point, call.x, call.y);
	};
	for (int round = 0; round < 2; ++round)
		for (const Call &call : calls) {
			draw(kept, font, call);
			FontEngine fresh;
			draw(anew, fresh, call);
			ASSERT_EQ(0, std::memcmp(kept.GetData(), anew.GetData(), size_t(320) * 260 * 4))
			    << "round " << round << ", text " << (call.text ? call.text : "(glyph)") << " at size " << call.size;
		}
}

TEST_F(GlyphDrawingTest, HugeSizesStayBounded) {
	FontEngine font;
	font.SetSize(FontEngine::kMaxSize);
	Picture picture = Canvas(256, 256);
	picture.DrawText(font, "W@", 0, 200);
	picture.DrawGlyph(font, 0x1F600, -100, 300);
}

} // namespace
} // namespace vx::test
