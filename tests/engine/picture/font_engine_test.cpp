#include "engine/picture/font_engine.h"

#include "tests/engine/picture/font_test_support.h"

#include "engine/picture/agg_colors.h"
#include <agg_font_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace vx::test {
namespace {

using FontEngineTest = FontFilesystem;

void ExpectGlyph(const GlyphInfo &info, iRect rect, float advance_x) {
	EXPECT_EQ(info.rect.sx, rect.sx);
	EXPECT_EQ(info.rect.sy, rect.sy);
	EXPECT_EQ(info.rect.ex, rect.ex);
	EXPECT_EQ(info.rect.ey, rect.ey);
	EXPECT_FLOAT_EQ(info.advance.x, advance_x);
	EXPECT_EQ(info.advance.y, 0);
}

bool SameGlyph(const GlyphInfo &a, const GlyphInfo &b) {
	return a.rect.sx == b.rect.sx && a.rect.sy == b.rect.sy && a.rect.ex == b.rect.ex && a.rect.ey == b.rect.ey &&
	       a.advance.x == b.advance.x;
}

TEST_F(FontEngineTest, TheDefaultFontAnswersWithRectanglesAboveTheBaselineAndAdvances) {
	FontEngine font;
	EXPECT_EQ(font.GetFontCount(), 1u);
	EXPECT_EQ(font.GetSize(), 12);
	struct Case {
		uint32_t code_point;
		iRect rect;
		float advance;
	};
	const Case cases[] = {
	    {'A', {0, -9, 9, 0}, 8.203125f},
	    {'a', {0, -7, 7, 1}, 7.359375f},
	    // A glyph without pixels: AGG's sentinel bounds become zeros.
	    {' ', {0, 0, 0, 0}, 3.8125f},
	    // Unmapped code points give the font's missing-glyph box.
	    {0x4E2D, {0, -9, 7, 3}, 7.203125f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code_point);
		ExpectGlyph(font.GetGlyphInfo(c.code_point), c.rect, c.advance);
	}
}

TEST_F(FontEngineTest, GlyphsAreKeyedByTheWholeCodePoint) {
	FontEngine font;
	// Looked up after their 16-bit namesakes, code points above U+FFFF still get their own glyphs.
	const GlyphInfo a = font.GetGlyphInfo('A');
	const GlyphInfo missing = font.GetGlyphInfo(0xF600);
	const GlyphInfo beyond_a = font.GetGlyphInfo(0x10041);
	const GlyphInfo smiley = font.GetGlyphInfo(0x1F600);
	EXPECT_FALSE(SameGlyph(beyond_a, a));
	EXPECT_TRUE(SameGlyph(beyond_a, font.GetGlyphInfo(0x4E2D)));
	EXPECT_FALSE(SameGlyph(smiley, missing));
	ExpectGlyph(smiley, {1, -10, 12, 1}, 12.515625f);
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo(0xFFFFFFFF), missing));
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo('A'), a));
}

TEST_F(FontEngineTest, SizesChangeLaterQueriesAndBadSizesAreIgnored) {
	FontEngine font;
	font.SetSize(48);
	ExpectGlyph(font.GetGlyphInfo('A'), {0, -35, 33, 0}, 32.84375f);
	font.SetSize(16);
	ExpectGlyph(font.GetGlyphInfo('A'), {0, -12, 11, 0}, 10.953125f);
	for (float bad : {0.0f, -3.0f, std::nanf(""), std::numeric_limits<float>::infinity(), 70000.0f, 8193.0f}) {
		font.SetSize(bad);
		EXPECT_EQ(font.GetSize(), 16);
	}
	ExpectGlyph(font.GetGlyphInfo('A'), {0, -12, 11, 0}, 10.953125f);
	// The largest size renders whole, its coverage bounded by the size.
	font.SetSize(FontEngine::kMaxSize);
	const GlyphInfo w = font.GetGlyphInfo('W');
	EXPECT_GT(w.advance.x, 7500);
	EXPECT_GT(w.rect.ex - w.rect.sx, 7500);
}

TEST_F(FontEngineTest, MoreSizesThanCachedFontsDropTheOldestAndRenderAgain) {
	FontEngine font;
	const GlyphInfo a12 = font.GetGlyphInfo('A');
	// 40 signatures for a cache of 32 fonts: the first ones are dropped and rendered anew.
	for (int size = 5; size < 45; ++size) {
		font.SetSize(float(size));
		EXPECT_GT(font.GetGlyphInfo('A').advance.x, 0);
		float x, y;
		EXPECT_TRUE(font.GetKerning('A', 'V', x, y));
	}
	font.SetSize(12);
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo('A'), a12));
	// Sizes below a pixel round to FreeType's smallest and still answer.
	font.SetSize(1e-30f);
	font.GetGlyphInfo('A');
	font.SetSize(0.5f);
	font.GetGlyphInfo('A');
}

TEST_F(FontEngineTest, KerningOfPairsInPixels) {
	FontEngine font;
	struct Case {
		float size;
		uint32_t first, second;
		bool result;
		float x;
	};
	const Case cases[] = {
	    {12, 'A', 'V', true, 0}, {48, 'A', 'V', true, -3}, {12, 'T', 'o', true, -1}, {48, 'T', 'o', true, -8},
	    {12, 'x', 'x', true, 0}, {12, 0, 'A', false, 0},   {12, 'A', 0, true, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.size << " " << c.first << " " << c.second);
		font.SetSize(c.size);
		float x = 5, y = 5;
		EXPECT_EQ(font.GetKerning(c.first, c.second, x, y), c.result);
		EXPECT_EQ(x, c.x);
		EXPECT_EQ(y, 0);
	}
	// The text form reads the first character of each text.
	font.SetSize(48);
	float x = 5, y = 5;
	EXPECT_TRUE(font.GetKerning("Avocado", "V", x, y));
	EXPECT_EQ(x, -3);
	EXPECT_FALSE(font.GetKerning("", "V", x, y));
	EXPECT_EQ(x, 0);
	EXPECT_FALSE(font.GetKerning(nullptr, "V", x, y));
	// A lead byte cut short by the end of the text reads nothing past it.
	const char cut[] = {'\xE2', 0};
	EXPECT_TRUE(font.GetKerning(cut, "V", x, y));
}

TEST_F(FontEngineTest, TextRectanglesFollowAdvancesKerningAndLines) {
	FontEngine font;
	const float a12 = font.GetGlyphInfo('A').advance.x, g12 = font.GetGlyphInfo('g').advance.x;
	font.SetSize(48);
	const float a = font.GetGlyphInfo('A').advance.x, v = font.GetGlyphInfo('V').advance.x;
	struct Case {
		const char *text;
		float size, x;
		fRect rect;
	};
	const Case cases[] = {
	    {"", 12, 7, {7, 0, 7, 0}},
	    {"AV", 48, 0, {0, -35, a - 3 + v, 0}},
	    {"AV", 48, 10, {10, -35, 10 + a - 3 + v, 0}},
	    // Lines go down by the size truncated: 12, then 24 (12 + 12.5 truncated).
	    {"A\nA", 12.5f, 0, {0, -9, 8.203125f, 12}},
	    {"A\nA\nA", 12.5f, 0, {0, -9, 8.203125f, 24}},
	    {"g\nA\nA", 12.5f, 0, {0, -9, 8.203125f, 24}},
	    {"A\nA\ng", 12.5f, 0, {0, -9, 8.203125f, 27}},
	    // An empty last line ends the box at its baseline.
	    {"Ag\n", 12, 0, {0, -9, a12 + g12, 12}},
	    // Kerning is not applied across a line break.
	    {"A\nV", 48, 0, {0, -35, a, 48}},
	    {"   ", 12, 0, {0, 0, 3 * 3.8125f, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		font.SetSize(c.size);
		const fRect rect = font.GetTextRect(c.text, c.x, 100);
		EXPECT_FLOAT_EQ(rect.sx, c.rect.sx);
		EXPECT_FLOAT_EQ(rect.sy, c.rect.sy);
		EXPECT_FLOAT_EQ(rect.ex, c.rect.ex);
		EXPECT_FLOAT_EQ(rect.ey, c.rect.ey);
	}
	const fRect none = font.GetTextRect(nullptr, 3, 3);
	EXPECT_EQ(none.sx, 3);
	EXPECT_EQ(none.ex, 3);
}

TEST_F(FontEngineTest, FontsAreReadOncePerPathTextUpToTheLimit) {
	FontEngine font;
	EXPECT_TRUE(font.SetFont(FontEngine::kDefaultFont));
	EXPECT_EQ(font.GetFontCount(), 1u);
	ASSERT_TRUE(WriteDefaultFont("@mem/a.ttf"));
	EXPECT_TRUE(font.SetFont("@mem/a.ttf"));
	EXPECT_EQ(font.GetFontCount(), 2u);
	// Read once: the file may go, the path keeps working from memory.
	ASSERT_TRUE(filesystem.Delete("@mem/a.ttf"));
	EXPECT_TRUE(font.SetFont("@mem/a.ttf"));
	EXPECT_EQ(font.GetFontCount(), 2u);
	const uint32_t used = font.GetFontCount();
	for (uint32_t i = used; i < FontEngine::kMaxFonts; ++i) {
		const std::string path = "@mem/font" + std::to_string(i) + ".ttf";
		ASSERT_TRUE(WriteDefaultFont(path));
		EXPECT_TRUE(font.SetFont(path.c_str())) << path;
	}
	EXPECT_EQ(font.GetFontCount(), FontEngine::kMaxFonts);
	font.SetSize(20);
	ASSERT_TRUE(font.SetFont("@mem/font10.ttf", true));
	const GlyphInfo before = font.GetGlyphInfo('A');
	ASSERT_TRUE(WriteDefaultFont("@mem/one_too_many.ttf"));
	EXPECT_FALSE(font.SetFont("@mem/one_too_many.ttf"));
	EXPECT_EQ(font.GetFontCount(), FontEngine::kMaxFonts);
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo('A'), before));
	// Paths already read still switch.
	EXPECT_TRUE(font.SetFont(FontEngine::kDefaultFont));
	EXPECT_FALSE(font.SetFont(nullptr));
}

TEST_F(FontEngineTest, FilesThatAreMissingEmptyOrNoFontsAreRefused) {
	FontEngine font;
	const GlyphInfo a = font.GetGlyphInfo('A');
	// Missing: nothing kept, the current font stays.
	EXPECT_FALSE(font.SetFont("@mem/missing.ttf"));
	EXPECT_FALSE(font.SetFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")); // not reachable here
	EXPECT_EQ(font.GetFontCount(), 1u);
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo('A'), a));
	// Empty: refused without a look at the host disk.
	ASSERT_TRUE(Write("@mem/empty.ttf", "", 0));
	EXPECT_FALSE(font.SetFont("@mem/empty.ttf"));
	EXPECT_EQ(font.GetFontCount(), 1u);
	// No font: the file stays listed and there is no current font any more.
	const std::string text = "this is no font at all, just text";
	ASSERT_TRUE(Write("@mem/text.ttf", text.data(), text.size()));
	EXPECT_FALSE(font.SetFont("@mem/text.ttf"));
	EXPECT_EQ(font.GetFontCount(), 2u);
	ExpectGlyph(font.GetGlyphInfo('A'), {0, 0, 0, 0}, 0);
	float x = 1, y = 1;
	EXPECT_FALSE(font.GetKerning('A', 'V', x, y));
	EXPECT_EQ(x, 0);
	const fRect rect = font.GetTextRect("AV", 2, 0);
	EXPECT_EQ(rect.ex, 2);
	// A good font makes glyphs come back.
	EXPECT_TRUE(font.SetFont(FontEngine::kDefaultFont));
	EXPECT_TRUE(SameGlyph(font.GetGlyphInfo('A'), a));
	// A truncated font file is refused or gives glyphs, never a crash.
	ASSERT_TRUE(Write("@mem/cut.ttf", default_font.data(), default_font.size() / 3));
	font.SetFont("@mem/cut.ttf");
	font.GetGlyphInfo('A');
	font.GetGlyphInfo('z');
}

// FreeType's own outline box of a glyph at a pixel size, in whole pixels with y down as the
// engine reports it: {floor of the left, -ceil of the top, ceil of the right, -floor of the bottom}.
iRect OutlineBox(const ByteArray &font, uint32_t code_point, unsigned size) {
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	iRect box{};
	if (FT_Init_FreeType(&library) == 0) {
		if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(font.data()), FT_Long(font.size()), 0,
		                       &face) == 0 &&
		    FT_Set_Pixel_Sizes(face, size, size) == 0 &&
		    FT_Load_Glyph(face, FT_Get_Char_Index(face, code_point), FT_LOAD_NO_HINTING) == 0) {
			FT_BBox b;
			FT_Outline_Get_CBox(&face->glyph->outline, &b);
			box = {int32_t(std::floor(b.xMin / 64.0)), -int32_t(std::ceil(b.yMax / 64.0)),
			       int32_t(std::ceil(b.xMax / 64.0)), -int32_t(std::floor(b.yMin / 64.0))};
		}
		if (face)
			FT_Done_Face(face);
		FT_Done_FreeType(library);
	}
	return box;
}

// Outlines hundreds of pixels tall keep their shape: the glyph's box is FreeType's own, to the
// pixel the coverage may add at each side.
TEST_F(FontEngineTest, LargeGlyphsKeepTheirOutline) {
	FontEngine font;
	for (unsigned size : {348u, 352u, 400u, 1000u, 3000u}) {
		font.SetSize(float(size));
		for (uint32_t code_point : {uint32_t('A'), uint32_t('g'), uint32_t('@')}) {
			SCOPED_TRACE(testing::Message() << size << " px, " << char(code_point));
			const iRect outline = OutlineBox(default_font, code_point, size);
			const GlyphInfo info = font.GetGlyphInfo(code_point);
			ASSERT_GT(outline.ex - outline.sx, int(size) / 4);
			EXPECT_NEAR(info.rect.sx, outline.sx, 1);
			EXPECT_NEAR(info.rect.sy, outline.sy, 1);
			EXPECT_NEAR(info.rect.ex, outline.ex, 1);
			EXPECT_NEAR(info.rect.ey, outline.ey, 1);
		}
	}
}

// Ordinary glyphs and the default font's widest and tallest ones (up to 1.6 em) render whole at
// the largest size: the limit on how far outlines reach leaves every glyph of a text font alone.
TEST_F(FontEngineTest, TheWidestGlyphsRenderWholeAtTheLargestSize) {
	FontEngine font;
	font.SetSize(FontEngine::kMaxSize);
	for (uint32_t code_point : {uint32_t('W'), uint32_t('@'), 0x489u, 0x1EA4u, 0x2031u, 0x1F634u}) {
		SCOPED_TRACE(testing::Message() << "U+" << std::hex << code_point);
		const iRect outline = OutlineBox(default_font, code_point, unsigned(FontEngine::kMaxSize));
		const GlyphInfo info = font.GetGlyphInfo(code_point);
		ASSERT_GT(std::max(outline.ex - outline.sx, outline.ey - outline.sy), 7000);
		EXPECT_NEAR(info.rect.sx, outline.sx, 1);
		EXPECT_NEAR(info.rect.sy, outline.sy, 1);
		EXPECT_NEAR(info.rect.ex, outline.ex, 1);
		EXPECT_NEAR(info.rect.ey, outline.ey, 1);
	}
}

// The engine holds outlines in 32 bits; below the size where 16 bits wrap, it renders every
// glyph exactly as the 16-bit engine does, coverage byte for byte.
TEST_F(FontEngineTest, TheWideEngineDrawsWhatTheNarrowOneDrewWhereThatWasRight) {
	agg::font_engine_freetype_int16 narrow(1);
	agg::font_engine_freetype_int32 wide(1);
	for (bool hinting : {false, true}) {
		for (auto *engine : {static_cast<agg::font_engine_freetype_base *>(&narrow),
		                     static_cast<agg::font_engine_freetype_base *>(&wide)}) {
			ASSERT_TRUE(engine->load_font("default", 0, agg::glyph_ren_agg_gray8,
			                              reinterpret_cast<const char *>(default_font.data()),
			                              long(default_font.size())));
			engine->hinting(hinting);
			engine->flip_y(true);
		}
		for (double size : {7.0, 12.0, 16.5, 33.0, 64.0, 130.0, 250.0}) {
			narrow.height(size);
			narrow.width(size);
			wide.height(size);
			wide.width(size);
			for (unsigned code_point = 33; code_point < 127; ++code_point) {
				SCOPED_TRACE(testing::Message() << size << " px, " << char(code_point) << ", hinting " << hinting);
				ASSERT_TRUE(narrow.prepare_glyph(code_point));
				ASSERT_TRUE(wide.prepare_glyph(code_point));
				ASSERT_EQ(narrow.data_size(), wide.data_size());
				EXPECT_EQ(narrow.bounds().x1, wide.bounds().x1);
				EXPECT_EQ(narrow.bounds().y1, wide.bounds().y1);
				EXPECT_EQ(narrow.bounds().x2, wide.bounds().x2);
				EXPECT_EQ(narrow.bounds().y2, wide.bounds().y2);
				std::vector<agg::int8u> a(narrow.data_size()), b(wide.data_size());
				narrow.write_glyph_to(a.data());
				wide.write_glyph_to(b.data());
				EXPECT_EQ(a, b);
			}
		}
	}
}

TEST(FontEngineWithoutFilesTest, StartsWithoutAFontWhenTheDefaultCannotBeRead) {
	io::Filesystem filesystem;
	SetFilesystem(&filesystem);
	{
		FontEngine font;
		EXPECT_EQ(font.GetFontCount(), 0u);
		ExpectGlyph(font.GetGlyphInfo('A'), {0, 0, 0, 0}, 0);
	}
	SetFilesystem(nullptr);
	FontEngine font;
	EXPECT_FALSE(font.SetFont(FontEngine::kDefaultFont));
}

} // namespace
} // namespace vx::test
