/*
 * Checks the raster font from packing glyphs into texture pages to writing text quads and saving
 * the result. Prepare selects the font on the host's shared FontEngine, rasterises missing glyphs
 * and uploads them to pages; Write does the same for its text and then adds quads to the host's
 * batch, from which DrawRasterFontBatch makes draws; Save stores the pages through a codec and the
 * glyph table as XML. Because the engine is shared, a test that asks it for glyph data relies on
 * the font and size selected last. ExpectPages redraws the glyphs itself and compares complete
 * pages.
 */
#include "engine/font/raster_font.h"

#include "engine/foundation/utf8.h"
#include "engine/io/handle.h"
#include "engine/picture/picture_io.h"
#include "tests/engine/font/recording_host.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/picture/font_test_support.h"
#include "tests/engine/picture/truetype_builder.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include "tests/engine/font/expect_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::ExpectRect;

using test::RecordingHost;

// A hidden renderer on this thread, the core archive under "@core/", files under "@mem/", and a
// host whose font engine starts with the default font.
class RasterFontTest : public test::FontFilesystem {
protected:
	// The base class sets up the files first, and the renderer is opened before the host is built
	// on it.
	void SetUp() override {
		test::FontFilesystem::SetUp();
		test::RegisterTypesOnce();
		renderer = new egl::Renderer;
		ASSERT_TRUE(renderer->Open(64, 48, 32, vx::Window::Hidden));
		host = std::make_unique<RecordingHost>(*renderer);
	}
	void TearDown() override {
		// The host refers to the renderer, so it goes first.
		host.reset();
		renderer.reset();
		test::FontFilesystem::TearDown();
	}

	Picture Capture(const RasterFont &font, size_t page) {
		Picture picture;
		EXPECT_TRUE(renderer->CaptureTexture(font.GetPages()[page].texture.get(), picture));
		return picture;
	}

	// Every page as it must be: white and transparent, with each placed glyph's coverage drawn by
	// the font engine as alpha, m pixels inside its cell.
	void ExpectPages(const RasterFont &font) {
		const uint32_t S = font.GetPageSize(), m = font.GetMargin();
		std::vector<std::vector<uint8_t>> expected(font.GetPages().size());
		for (auto &page : expected)
			for (uint32_t i = 0; i < S * S; ++i)
				page.insert(page.end(), {255, 255, 255, 0});
		FontEngine &engine = host->font;
		// Another font may have used the shared engine since, so face and size are selected again
		// before asking for glyph bounds.
		ASSERT_TRUE(engine.SetFont(font.GetPath().c_str()));
		engine.SetSize(font.GetSize());
		for (const auto &[c, glyph] : font.GetGlyphs()) {
			if (glyph.page < 0)
				continue;
			const GlyphInfo info = engine.GetGlyphInfo(c);
			const int w = info.rect.ex - info.rect.sx, h = info.rect.ey - info.rect.sy;
			if (w <= 0 || h <= 0)
				continue;
			Picture drawn(unsigned(w), unsigned(h), Picture::RGBA8);
			drawn.ClearRGBA(1, 1, 1, 0);
			drawn.SetFillColorRGBA(1, 1, 1, 1);
			// Glyph bounds are relative to the pen. Drawing at (-sx, -sy) moves their upper left
			// corner to pixel (0, 0): for bounds {0, -9, 9, 0} the pen goes to (0, 9).
			drawn.DrawGlyph(engine, c, float(-info.rect.sx), float(-info.rect.sy));
			// uv.sx and uv.sy name the first bitmap pixel, not the cell corner. Rounding undoes
			// the division by S, which need not be exact for sizes such as 24.
			const int x0 = int(std::lround(glyph.uv.sx * float(S))), y0 = int(std::lround(glyph.uv.sy * float(S)));
			ASSERT_GE(x0, int(m));
			ASSERT_LE(x0 + w, int(S)) << "glyph " << c << " reaches past the page";
			ASSERT_LE(y0 + h, int(S)) << "glyph " << c << " reaches past the page";
			// Rows are copied one at a time, as a row of the small picture and a row of the page
			// differ in length.
			for (int y = 0; y < h; ++y)
				std::memcpy(&expected[size_t(glyph.page)][(size_t(y0 + y) * S + size_t(x0)) * 4],
				            drawn.GetData() + size_t(y) * drawn.GetStride(), size_t(w) * 4);
		}
		for (size_t i = 0; i < expected.size(); ++i) {
			const Picture page = Capture(font, i);
			ASSERT_EQ(page.GetFormat(), Picture::RGBA8);
			ASSERT_EQ(page.GetWidth(), S);
			// The complete page is compared, so a stray pixel in a margin or an unused area fails
			// as well.
			EXPECT_TRUE(std::vector<uint8_t>(page.GetData(), page.GetData() + page.GetBufferSize()) == expected[i])
			    << "page " << i;
		}
	}

	shared_ptr<egl::Renderer> renderer;
	std::unique_ptr<RecordingHost> host;
};

TEST_F(RasterFontTest, ConstructionKeepsTheSettingsAndMakesOnlyTheScratchPicture) {
	struct Case {
		float size, stored;
		unsigned scratch;
	};
	// NaN compares false with any number, so a plain size < 1 test would let it through; it has to
	// end as 1 like the other small sizes.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	for (const Case &c : {Case{12, 12, 28}, Case{12.9f, 12.9f, 28}, Case{0.5f, 1, 17}, Case{nan, 1, 17},
	                      Case{-4, 1, 17}, Case{1e9f, 1e9f, 0}}) {
		SCOPED_TRACE(c.size);
		// The scratch side is the whole part of the stored size plus 16: 12.9 gives 28 and 0.5,
		// raised to 1, gives 17. For 1e9 no picture is made.
		RasterFont font(FontEngine::kDefaultFont, c.size, 256, 3, true);
		EXPECT_EQ(font.GetSize(), c.stored);
		EXPECT_EQ(font.GetPageSize(), 256u);
		EXPECT_EQ(font.GetMargin(), 3u);
		EXPECT_EQ(font.GetScratch().GetWidth(), c.scratch);
		EXPECT_EQ(font.GetScratch().GetHeight(), c.scratch);
		if (c.scratch) {
			EXPECT_EQ(font.GetScratch().GetFormat(), Picture::RGBA8);
		}
		EXPECT_TRUE(font.GetPages().empty());
		EXPECT_TRUE(font.GetGlyphs().empty());
	}
}

TEST_F(RasterFontTest, PrepareAddsEachMissingCodePointOnceAndNothingForNewlines) {
	RasterFont font(FontEngine::kDefaultFont, 12);
	EXPECT_TRUE(font.Prepare(*host, ""));
	EXPECT_TRUE(font.Prepare(*host, "\n\n"));
	EXPECT_TRUE(font.GetGlyphs().empty());
	EXPECT_TRUE(font.GetPages().empty());

	ASSERT_TRUE(font.Prepare(*host, "ABA"));
	ASSERT_EQ(font.GetGlyphs().size(), 2u);
	EXPECT_NE(font.FindGlyph('A'), nullptr);
	EXPECT_NE(font.FindGlyph('B'), nullptr);
	ASSERT_EQ(font.GetPages().size(), 1u);
	// The packer's node count shows whether a cell was taken: it must stay the same when known
	// characters are prepared again.
	const uint32_t nodes = font.GetPages()[0].packer.splits.size();
	EXPECT_EQ(nodes, 5u) << "A placed once: three nodes, B beside it at the same height: two";

	EXPECT_TRUE(font.Prepare(*host, "BA\nAB"));
	EXPECT_EQ(font.GetGlyphs().size(), 2u);
	EXPECT_EQ(font.GetPages()[0].packer.splits.size(), nodes);
	ExpectPages(font);
}

TEST_F(RasterFontTest, TheFirstGlyphLandsInTheTopLeftCellWithItsPixelsInsideTheMargin) {
	RasterFont font(FontEngine::kDefaultFont, 12, 512, 2);
	ASSERT_TRUE(font.Prepare(*host, "A"));
	// 'A' at 12 pixels: bounds {0, -9, 9, 0}, a 9 x 9 bitmap in a cell {0, 0, 12, 12}.
	const RasterFont::Glyph *a = font.FindGlyph('A');
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->page, 0);
	// The rectangle is the bounds plus the margin of 2 on the right and bottom: 9 + 2 = 11 and 0 +
	// 2 = 2. The uv range has the same 11 texels, from 2 to 13, so at scale 1 a texel covers a
	// pixel.
	ExpectRect(a->rect, 0, -9, 11, 2);
	EXPECT_FLOAT_EQ(a->advance.x, 8.203125f);
	EXPECT_EQ(a->advance.y, 0);
	const float texel = 1.0f / 512;
	EXPECT_EQ(a->uv.sx, 2 * texel);
	EXPECT_EQ(a->uv.sy, 2 * texel);
	EXPECT_EQ(a->uv.ex, 13 * texel);
	EXPECT_EQ(a->uv.ey, 13 * texel);

	ASSERT_EQ(font.GetPages().size(), 1u);
	const gpu::Texture *texture = font.GetPages()[0].texture.get();
	EXPECT_EQ(texture->GetName(), "RasterFontPage");
	EXPECT_EQ(texture->GetWidth(), 512);
	EXPECT_EQ(texture->format, gpu::Texture::RGBA8);
	ExpectRect(font.GetPages()[0].packer.rect, 0, 0, 512, 512);
	const Picture page = Capture(font, 0);
	// The margin row above the bitmap stays transparent; the apex of the A is covered.
	for (int x = 0; x < 16; ++x)
		EXPECT_EQ(page.GetData()[(1 * 512 + x) * 4 + 3], 0) << x;
	// Row 2 is the first bitmap row and column 6 is bitmap column 6 - 2 = 4, the middle of nine; +
	// 3 picks the alpha byte.
	EXPECT_GT(page.GetData()[(2 * 512 + 6) * 4 + 3], 0);
	ExpectPages(font);
}

TEST_F(RasterFontTest, TallerGlyphsArePlacedFirstAndEqualHeightsInReverseTextOrder) {
	RasterFont font(FontEngine::kDefaultFont, 12, 512, 1);
	ASSERT_TRUE(font.Prepare(*host, "-HE.A"));
	// Heights: H, E, A 9; '-' 2; '.' 2. Tallest first, ties last-to-first: A, E, H, '.', '-'.
	const float texel = 1.0f / 512;
	// x is the expected left edge in texels. With margin 1, A starts at 1 and takes 9 + 2 pixels,
	// so E starts at 12; E takes 8, H 9 and the dot 4, which gives 20, 29 and 33.
	struct Case {
		uint32_t c;
		float x;
	};
	// Cells of width + 2 pixels, side by side in the first band.
	for (const Case &c : {Case{'A', 1}, Case{'E', 12}, Case{'H', 20}, Case{'.', 29}, Case{'-', 33}}) {
		SCOPED_TRACE(char(c.c));
		const RasterFont::Glyph *glyph = font.FindGlyph(c.c);
		ASSERT_NE(glyph, nullptr);
		EXPECT_EQ(glyph->uv.sx, c.x * texel);
		EXPECT_EQ(glyph->uv.sy, 1 * texel);
	}
	ExpectPages(font);
}

TEST_F(RasterFontTest, GlyphsWhoseCellExceedsThePageStayWithoutPage) {
	// Page 16, margin 2: a glyph fits when its width and height plus 3 are at most 16.
	RasterFont font(FontEngine::kDefaultFont, 16, 16, 2);
	const char *text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
	ASSERT_TRUE(font.Prepare(*host, text));
	FontEngine &engine = host->font;
	// Both counters must end above zero, otherwise the text would not have tried a refused glyph
	// or one exactly at the limit.
	int skipped = 0, at_limit = 0;
	for (const char *p = text; *p; ++p) {
		SCOPED_TRACE(*p);
		// Prepare left its font and size 16 selected on the engine, so these are the bounds the
		// packing went by.
		const GlyphInfo info = engine.GetGlyphInfo(uint32_t(*p));
		const int extent = std::max(info.rect.ex - info.rect.sx, info.rect.ey - info.rect.sy) + 3;
		const RasterFont::Glyph *glyph = font.FindGlyph(uint32_t(*p));
		ASSERT_NE(glyph, nullptr);
		if (extent > 16) {
			++skipped;
			// A glyph that fits no page still gets an entry, but rectangle, advance and uv are
			// zero, as if it had no extent.
			EXPECT_EQ(glyph->page, -1);
			ExpectRect(glyph->rect, 0, 0, 0, 0);
			EXPECT_EQ(glyph->advance.x, 0);
			EXPECT_EQ(glyph->uv.ex, 0);
		} else {
			at_limit += extent == 16;
			EXPECT_GE(glyph->page, 0);
		}
	}
	EXPECT_GT(skipped, 0);
	EXPECT_GT(at_limit, 0);
	EXPECT_GT(font.GetPages().size(), 3u);
	ExpectPages(font);
}

TEST_F(RasterFontTest, ANewPageOnlyWhenNoPageTakesTheCellAndLaterGlyphsFillGaps) {
	// Page 24, margin 1, size 20: W (20 x 15) fills most of page 0, M (15 x 15) needs page 1, and
	// the dot (3 x 3) still fits beside W.
	RasterFont font(FontEngine::kDefaultFont, 20, 24, 1);
	// Three calls fix the placing order W, M, dot; within one call the glyphs would be sorted by
	// height.
	ASSERT_TRUE(font.Prepare(*host, "W"));
	ASSERT_TRUE(font.Prepare(*host, "M"));
	ASSERT_TRUE(font.Prepare(*host, "."));
	EXPECT_EQ(font.GetPages().size(), 2u);
	EXPECT_EQ(font.FindGlyph('W')->page, 0);
	EXPECT_EQ(font.FindGlyph('M')->page, 1);
	EXPECT_EQ(font.FindGlyph('.')->page, 0);
	EXPECT_NE(font.GetPages()[0].texture.get(), font.GetPages()[1].texture.get());
	ExpectPages(font);
}

TEST_F(RasterFontTest, WithoutMarginNoCellEndsOutsideThePage) {
	// A cell ending on the coordinate S would upload outside the texture: the page keeps its last
	// row and column as the packer's end.
	test::RecordedLog log;
	RasterFont font(FontEngine::kDefaultFont, 12, 32, 0);
	ASSERT_TRUE(font.Prepare(*host, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
	// With 32 pixels and no margin the packer works on 0 to 31, so a cell's end coordinate is
	// still a pixel of the page.
	ExpectRect(font.GetPages()[0].packer.rect, 0, 0, 31, 31);
	for (const auto &[c, glyph] : font.GetGlyphs()) {
		EXPECT_LE(glyph.uv.ex, 1.0f) << c;
		EXPECT_LE(glyph.uv.ey, 1.0f) << c;
	}
	// An upload past the texture's edge would show as a BlitTexture error line, even where the
	// pixels happen to look right.
	for (const std::string &line : log.Take())
		EXPECT_EQ(line.find("BlitTexture error"), std::string::npos) << line;
	ExpectPages(font);
}

TEST_F(RasterFontTest, GlyphsLargerThanTheScratchPictureArriveWhole) {
	// U+2031 is about 1.75 ems wide: at 40 pixels wider than the 56-pixel scratch picture.
	RasterFont font(FontEngine::kDefaultFont, 40, 512, 2);
	// The bytes E2 80 B1 are U+2031 in UTF-8.
	ASSERT_TRUE(font.Prepare(*host, "\xE2\x80\xB1W"));
	const GlyphInfo info = host->font.GetGlyphInfo(0x2031);
	// Makes sure the glyph really is wider than 40 + 16 = 56 pixels; otherwise the test would pass
	// without trying the case.
	ASSERT_GT(info.rect.ex - info.rect.sx, 56);
	EXPECT_EQ(font.FindGlyph(0x2031)->page, 0);
	ExpectPages(font);
}

// A glyph whose outline reaches too far from its origin is none to the font engine: its entry has
// no pixels and no advance, as for a glyph the font cannot give, and the scratch picture does not
// grow for it (rasterised, it would be 48 x 240 pixels, well inside the page).
TEST_F(RasterFontTest, GlyphsReachingTooFarGetNoPixelsAndTheScratchPictureStays) {
	// At 12 pixels the 256 font units of A's advance become 12, so T measures 1024 x 12 / 256 = 48
	// by 5120 x 12 / 256 = 240.
	const std::string data = test::TrueTypeFont(
	    256, {{'A', {{0, 0}, {256, 0}, {256, 256}, {0, 256}}, 256}, {'T', {{0, 0}, {1024, 0}, {512, -5120}}, 1024}});
	ASSERT_TRUE(Write("@mem/far.ttf", data.data(), data.size()));
	RasterFont font("@mem/far.ttf", 12);
	ASSERT_TRUE(font.Prepare(*host, "ATA"));
	const RasterFont::Glyph *tall = font.FindGlyph('T');
	ASSERT_NE(tall, nullptr);
	EXPECT_EQ(tall->advance.x, 0);
	EXPECT_EQ(font.FindGlyph('A')->advance.x, 12);
	EXPECT_EQ(font.GetScratch().GetWidth(), 28u);
	EXPECT_EQ(font.GetScratch().GetHeight(), 28u);
	ExpectPages(font);
}

TEST_F(RasterFontTest, PageSizesNoTextureCanHavePlaceNoGlyph) {
	for (const uint32_t page_size : {0u, RasterFont::kMaxPageSize + 1, 0xFFFFFFFFu}) {
		SCOPED_TRACE(page_size);
		test::RecordedLog log;
		RasterFont font(FontEngine::kDefaultFont, 12, page_size, 0);
		// The constructor reports the bad page size once; later calls go on without a page and
		// still return true.
		ASSERT_EQ(log.Take().size(), 1u);
		ASSERT_TRUE(font.Prepare(*host, "A "));
		EXPECT_EQ(font.FindGlyph('A')->page, -1);
		EXPECT_EQ(font.FindGlyph(' ')->page, -1);
		EXPECT_TRUE(font.GetPages().empty());
		EXPECT_TRUE(font.Write(*host, "A A", Vector3(0, 0, 0)));
		EXPECT_TRUE(host->batch.entries.empty());
	}
}

TEST_F(RasterFontTest, SizesTheFontEngineCannotTakeFailLikeAMissingFont) {
	// Otherwise the glyphs would come at whatever size another font left on the shared engine.
	host->font.SetSize(30);
	RasterFont huge(FontEngine::kDefaultFont, 1e9f);
	EXPECT_FALSE(huge.Prepare(*host, "A"));
	EXPECT_FALSE(huge.Write(*host, "A", Vector3(0, 0, 0)));
	EXPECT_TRUE(huge.GetGlyphs().empty());
	EXPECT_TRUE(host->batch.entries.empty());
}

TEST_F(RasterFontTest, AFontFileThatCannotBeSelectedFailsAndChangesNothing) {
	RasterFont font("@mem/missing.ttf", 12);
	EXPECT_FALSE(font.Prepare(*host, nullptr));
	EXPECT_FALSE(font.Prepare(*host, "A"));
	EXPECT_FALSE(font.Write(*host, "A", Vector3(0, 0, 0)));
	EXPECT_TRUE(font.GetGlyphs().empty());
	EXPECT_TRUE(host->batch.entries.empty());
	EXPECT_FALSE(font.Load(*host, "@mem/f"));
}

TEST_F(RasterFontTest, TextRectComesFromTheFontEngineWithoutRasterising) {
	RasterFont font(FontEngine::kDefaultFont, 16);
	const fRect rect = font.GetTextRect(*host, "Ab\ncd");
	// A second engine with the same default font gives the expected numbers independently of the
	// one in the host.
	FontEngine reference;
	reference.SetSize(16);
	const fRect expected = reference.GetTextRect("Ab\ncd", 0, 0);
	EXPECT_EQ(rect.sx, expected.sx);
	EXPECT_EQ(rect.sy, expected.sy);
	EXPECT_EQ(rect.ex, expected.ex);
	EXPECT_EQ(rect.ey, expected.ey);
	EXPECT_GT(rect.ex, 0);
	EXPECT_TRUE(font.GetGlyphs().empty());
	EXPECT_EQ(host->font.GetSize(), 16) << "the font stays selected";
}

struct WrittenQuad {
	Vector3 corners[4];
	tVector2<float> uvs[4];
	Color color;
};

// Quad q owns the vertices 4q to 4q + 3. The colour is taken from its first corner.
WrittenQuad QuadAt(const RasterFontBatch::Entry &entry, uint32_t q) {
	WrittenQuad quad;
	for (int i = 0; i < 4; ++i) {
		quad.corners[i] = entry.positions[4 * q + i];
		quad.uvs[i] = entry.uvs[4 * q + i];
	}
	quad.color = entry.colors[4 * q];
	return quad;
}

void ExpectVector(const Vector3 &v, float x, float y, float z) {
	EXPECT_FLOAT_EQ(v.x, x);
	EXPECT_FLOAT_EQ(v.y, y);
	EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(RasterFontTest, WriteLaysOutOneQuadPerGlyphAlongThePen) {
	RasterFont font(FontEngine::kDefaultFont, 12, 512, 2);
	struct Case {
		float scale;
		bool snap;
	};
	for (const Case &c : {Case{1, true}, Case{2, true}, Case{1.5f, false}}) {
		SCOPED_TRACE(c.scale);
		// Quads of the previous case must go first, since QuadAt counts from the start of the
		// entry.
		host->batch.Clear(true);
		const Vector3 position(10.25f, 20.5f, 3);
		ASSERT_TRUE(font.Write(*host, "AB", position, Color(1, 0.5f, 0, 1), c.scale, c.snap, false));
		ASSERT_EQ(host->batch.entries.size(), 1u);
		const RasterFontBatch::Entry &entry = host->batch.entries[0];
		ASSERT_EQ(entry.positions.size(), 8u);
		EXPECT_EQ(entry.texture.get(), font.GetPages()[0].texture.get());
		const RasterFont::Glyph &a = *font.FindGlyph('A'), &b = *font.FindGlyph('B');
		// Snapping rounds each quad's origin down, not the pen and not the size, so rounding does
		// not add up along the line.
		auto snap = [&](float v) { return c.snap ? std::floor(v) : v; };
		float pen = position.x;
		for (uint32_t q = 0; q < 2; ++q) {
			const RasterFont::Glyph &g = q == 0 ? a : b;
			const WrittenQuad quad = QuadAt(entry, q);
			// Glyph rectangles grow downwards, text positions upwards, so the lower edge is
			// position.y minus ey. For A with {0, -9, 11, 2} at scale 1 the origin is floor(10.25)
			// = 10 and floor(20.5 - 2) = 18; at 1.5 without snapping it is 10.25 and 17.5.
			const float ox = snap(pen + float(g.rect.sx) * c.scale), oy = snap(position.y - float(g.rect.ey) * c.scale);
			const float w = float(g.rect.ex - g.rect.sx) * c.scale, h = float(g.rect.ey - g.rect.sy) * c.scale;
			ExpectVector(quad.corners[0], ox, oy, 3);
			ExpectVector(quad.corners[1], ox, oy + h, 3);
			ExpectVector(quad.corners[2], ox + w, oy + h, 3);
			ExpectVector(quad.corners[3], ox + w, oy, 3);
			EXPECT_EQ(quad.uvs[0].x, g.uv.sx);
			// Corner 0 is the lower left one and takes the bottom of the glyph's uv range; corner
			// 1 above it takes the top.
			EXPECT_EQ(quad.uvs[0].y, g.uv.ey);
			EXPECT_EQ(quad.uvs[1].y, g.uv.sy);
			EXPECT_EQ(quad.uvs[2].x, g.uv.ex);
			EXPECT_EQ(quad.uvs[3].y, g.uv.ey);
			EXPECT_EQ(quad.color.g, 0.5f);
			pen += g.advance.x * c.scale; // no kerning for A, B in this font
		}
	}
}

TEST_F(RasterFontTest, KerningNewlinesAndGlyphsWithoutPageMoveThePenAsTheTextSays) {
	// At 48 pixels the font kerns A, V by -3.
	RasterFont font(FontEngine::kDefaultFont, 48, 512, 2);
	ASSERT_TRUE(font.Write(*host, "AV\nV", Vector3(100, 200, 0), Color(1, 1, 1, 1), 2, true, false));
	const RasterFontBatch::Entry &entry = host->batch.entries[0];
	ASSERT_EQ(entry.positions.size(), 12u);
	const RasterFont::Glyph &a = *font.FindGlyph('A'), &v = *font.FindGlyph('V');
	EXPECT_EQ(font.GetCachedKerning(host->font, 'A', 'V'), -3);
	EXPECT_FLOAT_EQ(QuadAt(entry, 0).corners[0].x, std::floor(100 + 2.0f * float(a.rect.sx)));
	// Kerning is scaled like the advance: -3 x 2 = -6.
	EXPECT_FLOAT_EQ(QuadAt(entry, 1).corners[0].x, std::floor(100 + 2 * a.advance.x - 6 + 2.0f * float(v.rect.sx)));
	// The second line starts 2 x 48 lower; the pair (newline, V) has no kerning.
	EXPECT_FLOAT_EQ(QuadAt(entry, 2).corners[0].x, std::floor(100 + 2.0f * float(v.rect.sx)));
	EXPECT_FLOAT_EQ(QuadAt(entry, 2).corners[0].y, std::floor(200 - 96 - 2.0f * float(v.rect.ey)));

	// A glyph too large for its page adds no quad and does not move the pen.
	RasterFont small_pages(FontEngine::kDefaultFont, 48, 16, 2);
	host->batch.Clear(true);
	ASSERT_TRUE(small_pages.Write(*host, "W.", Vector3(0, 0, 0), Color(1, 1, 1, 1), 1, true, false));
	EXPECT_EQ(small_pages.FindGlyph('W')->page, -1);
	ASSERT_EQ(host->batch.entries.size(), 1u);
	ASSERT_EQ(host->batch.entries[0].positions.size(), 4u);
	// Only the kerning of the pair (W, dot) moves it.
	const float kerning = small_pages.GetCachedKerning(host->font, 'W', '.');
	// A zero kerning would make the next check pass without showing that the pair moved the pen.
	EXPECT_NE(kerning, 0);
	EXPECT_FLOAT_EQ(host->batch.entries[0].positions[0].x,
	                std::floor(kerning + float(small_pages.FindGlyph('.')->rect.sx)));
}

TEST_F(RasterFontTest, FacingTheViewTakesTheTextAxesFromTheViewRotation) {
	// A view turned a quarter about z, and scaled: the axes are the rotation's, unit length.
	renderer->SetViewMatrix(Matrix4(0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0));
	const Matrix3 rotation = renderer->GetViewMatrix().GetRotationMatrix();
	// The view's factor of 2 must not reach the text, so both axes are divided by their length.
	const Vector3 x_axis = rotation.GetX() * (1 / rotation.GetX().Len());
	const Vector3 y_axis = rotation.GetY() * (1 / rotation.GetY().Len());
	// The x axis has to point along y here; with unturned axes the test could not tell this view
	// from none.
	ASSERT_GT(std::fabs(x_axis.y), 0.99f);

	RasterFont font(FontEngine::kDefaultFont, 48, 512, 2);
	ASSERT_TRUE(font.Write(*host, "AV", Vector3(0, 0, 0), Color(1, 1, 1, 1), 1, false, true));
	const RasterFontBatch::Entry &entry = host->batch.entries[0];
	const RasterFont::Glyph &a = *font.FindGlyph('A'), &v = *font.FindGlyph('V');
	const WrittenQuad qa = QuadAt(entry, 0), qv = QuadAt(entry, 1);
	// Same origin as for flat text, with the two axes in place of x and y; nothing is snapped.
	const Vector3 oa = x_axis * float(a.rect.sx) - y_axis * float(a.rect.ey);
	ExpectVector(qa.corners[0], oa.x, oa.y, oa.z);
	const Vector3 wa = qa.corners[3] - qa.corners[0];
	ExpectVector(wa, x_axis.x * float(a.rect.ex - a.rect.sx), x_axis.y * float(a.rect.ex - a.rect.sx), 0);
	// Advance and kerning both run along the text's x axis.
	const Vector3 pen = x_axis * (a.advance.x - 3);
	const Vector3 ov = pen + x_axis * float(v.rect.sx) - y_axis * float(v.rect.ey);
	ExpectVector(qv.corners[0], ov.x, ov.y, ov.z);
}

TEST_F(RasterFontTest, GlyphsOnTwoPagesGiveTwoEntriesInOrderOfFirstUse) {
	RasterFont font(FontEngine::kDefaultFont, 20, 24, 1);
	ASSERT_TRUE(font.Prepare(*host, "W"));
	ASSERT_TRUE(font.Prepare(*host, "M"));
	// M lies on page 1 and comes first in the text, so page 1 gets the first entry. Both M quads
	// end up there, ahead of the W written between them.
	ASSERT_TRUE(font.Write(*host, "MWM", Vector3(0, 0, 0), Color(1, 1, 1, 1), 1, true, false));
	ASSERT_EQ(host->batch.entries.size(), 2u);
	EXPECT_EQ(host->batch.entries[0].texture.get(), font.GetPages()[1].texture.get());
	EXPECT_EQ(host->batch.entries[0].positions.size(), 8u);
	EXPECT_EQ(host->batch.entries[1].texture.get(), font.GetPages()[0].texture.get());
	DrawRasterFontBatch(*host);
	ASSERT_EQ(host->draws.size(), 2u);
	EXPECT_EQ(host->draws[0].triangles, 4u);
	EXPECT_EQ(host->draws[1].triangles, 2u);
	EXPECT_TRUE(host->batch.entries.empty());
}

// A codec named "STB" that keeps what it is asked to save and writes the raw pixels.
class KeepingCodec : public IPictureCodec {
public:
	bool Load(io::Handle &, IPicture &) override { return false; }
	bool Save(io::Handle &file, IPicture &picture, const char *parameters) override {
		// A null parameter string is stored as "(null)", since a std::string cannot be made from a
		// null pointer.
		saved.push_back({picture.GetWidth(), picture.GetFormat(), parameters ? parameters : "(null)"});
		const size_t bytes = size_t(picture.GetStride()) * picture.GetHeight();
		pixels.emplace_back(static_cast<uint8_t *>(picture.GetData()),
		                    static_cast<uint8_t *>(picture.GetData()) + bytes);
		return file.Write(picture.GetData(), bytes) == bytes;
	}
	const char *GetName() const override { return "STB"; }

	struct Saved {
		uint32_t width;
		Picture::Format format;
		std::string parameters;
	};
	std::vector<Saved> saved;
	std::vector<std::vector<uint8_t>> pixels;
};

class RasterFontSaveTest : public RasterFontTest {
protected:
	void SetUp() override {
		RasterFontTest::SetUp();
		SetPictureIO(&io);
	}
	void TearDown() override {
		// The picture IO in use is a member of this fixture, so it is withdrawn before that member
		// is destroyed.
		SetPictureIO(nullptr);
		RasterFontTest::TearDown();
	}

	std::string Read(const char *path) {
		ByteArray bytes;
		// A file that cannot be loaded reads as "(missing)", which keeps it apart from an empty
		// one.
		if (!filesystem.FileLoad(path, bytes))
			return "(missing)";
		return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
	}

	PictureIO io;
};

TEST_F(RasterFontSaveTest, PagesGoThroughTheSTBCodecBeforeTheGlyphDocument) {
	shared_ptr<KeepingCodec> codec(new KeepingCodec);
	ASSERT_TRUE(io.AddCodec(codec.get()));
	RasterFont font(FontEngine::kDefaultFont, 20, 24, 1);
	// Two calls put W on page 0 and M on page 1; the newline must not show up in the document.
	ASSERT_TRUE(font.Prepare(*host, "W"));
	ASSERT_TRUE(font.Prepare(*host, "M\n"));
	ASSERT_TRUE(font.Save(*host, "@mem/f"));
	ASSERT_EQ(codec->saved.size(), 2u);
	for (size_t i = 0; i < 2; ++i) {
		EXPECT_EQ(codec->saved[i].width, 24u);
		EXPECT_EQ(codec->saved[i].format, Picture::RGBA8);
		EXPECT_EQ(codec->saved[i].parameters, "format: tga");
		const Picture page = Capture(font, i);
		EXPECT_TRUE(codec->pixels[i] == std::vector<uint8_t>(page.GetData(), page.GetData() + page.GetBufferSize()));
	}
	EXPECT_EQ(Read("@mem/f-page_0.tga").size(), 24u * 24 * 4);
	EXPECT_EQ(Read("@mem/f-page_1.tga").size(), 24u * 24 * 4);
	const RasterFont::Glyph &m = *font.FindGlyph('M'), &w = *font.FindGlyph('W');
	// %.9g prints nine significant digits, enough to identify any finite float; the margin of 1 on
	// a 24-pixel page gives 1 / 24 as 0.0416666679.
	auto line = [](uint32_t c, const RasterFont::Glyph &g) {
		char text[512];
		std::snprintf(
		    text, sizeof text,
		    "    <Glyph U=\"%u\" UV_sx=\"%.9g\" UV_sy=\"%.9g\" UV_ex=\"%.9g\" UV_ey=\"%.9g\" Page=\"%d\" "
		    "Rect_sx=\"%d\" Rect_sy=\"%d\" Rect_ex=\"%d\" Rect_ey=\"%d\" Advance_x=\"%.9g\" Advance_y=\"%.9g\"/>\n",
		    c, g.uv.sx, g.uv.sy, g.uv.ex, g.uv.ey, g.page, g.rect.sx, g.rect.sy, g.rect.ex, g.rect.ey, g.advance.x,
		    g.advance.y);
		return std::string(text);
	};
	// Entries come in code point order, M (77) before W (87), although W was prepared first.
	EXPECT_EQ(Read("@mem/f.ras"), "<Glyphs>\n" + line('M', m) + line('W', w) + "</Glyphs>\n");
	EXPECT_NE(Read("@mem/f.ras").find("UV_sx=\"0.0416666679\""), std::string::npos)
	    << "floats as the XML writer prints them, enough digits to read back the same value";
}

TEST_F(RasterFontSaveTest, WithoutTheSTBCodecNothingButTheLogLineAndNoDocument) {
	test::RecordedLog log;
	RasterFont font(FontEngine::kDefaultFont, 12);
	ASSERT_TRUE(font.Prepare(*host, "A"));
	// Saving stops at the page that fails, before the document is written, so no glyph table is
	// left that refers to pages which do not exist.
	EXPECT_FALSE(font.Save(*host, "@mem/g"));
	EXPECT_EQ(Read("@mem/g.ras"), "(missing)");
	EXPECT_EQ(Read("@mem/g-page_0.tga"), "(missing)");
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Unknown codec 'STB' to save picture '@mem/g-page_0.tga'"});
}

TEST_F(RasterFontSaveTest, AFontWithoutPagesWritesOnlyTheDocument) {
	RasterFont empty(FontEngine::kDefaultFont, 12);
	// No codec is registered here, so this would fail if the save asked for a page picture.
	ASSERT_TRUE(empty.Save(*host, "@mem/e"));
	EXPECT_EQ(Read("@mem/e.ras"), "<Glyphs/>\n");

	// Only glyphs too large for a page: entries without page, still no picture.
	RasterFont tiny(FontEngine::kDefaultFont, 12, 4, 2);
	// A is 9 pixels wide and needs 9 + 3 = 12, but the page has 4.
	ASSERT_TRUE(tiny.Prepare(*host, "A"));
	ASSERT_TRUE(tiny.GetPages().empty());
	ASSERT_TRUE(tiny.Save(*host, "@mem/t"));
	EXPECT_EQ(Read("@mem/t.ras"),
	          "<Glyphs>\n    <Glyph U=\"65\" UV_sx=\"0\" UV_sy=\"0\" UV_ex=\"0\" UV_ey=\"0\" Page=\"-1\" Rect_sx=\"0\" "
	          "Rect_sy=\"0\" Rect_ex=\"0\" Rect_ey=\"0\" Advance_x=\"0\" Advance_y=\"0\"/>\n</Glyphs>\n");
}

TEST_F(RasterFontSaveTest, ASaveThatCannotWriteReportsFalse) {
	shared_ptr<KeepingCodec> codec(new KeepingCodec);
	ASSERT_TRUE(io.AddCodec(codec.get()));
	RasterFont font(FontEngine::kDefaultFont, 12);
	ASSERT_TRUE(font.Prepare(*host, "A"));
	EXPECT_FALSE(font.Save(*host, "@nowhere/f"));
	// With a page the picture fails first; without one the document does, and either failure has
	// to reach the caller.
	RasterFont empty(FontEngine::kDefaultFont, 12);
	EXPECT_FALSE(empty.Save(*host, "@nowhere/f"));
}

} // namespace
} // namespace vx::render
