#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"

#include "engine/picture/agg_colors.h"
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Text at 16 px onto a 1024 × 1024 RGBA8 picture against the same glyphs rendered with AGG's
// FreeType engine and its cache straight into an AGG pixel format, in lines of 100 glyphs; the
// argument is the number of glyphs (1000, 10 000, 100 000).
namespace {

using vx::FontEngine;
using vx::Picture;

constexpr unsigned kSide = 1024;
constexpr unsigned kLineGlyphs = 100;
constexpr float kSize = 16;

void GlyphCounts(benchmark::internal::Benchmark *benchmark) {
	for (int glyphs : {1000, 10000, 100000})
		benchmark->Arg(glyphs);
}

// The core archive mounted once for every benchmark of the program.
vx::io::Filesystem &Files() {
	static vx::io::Filesystem *files = [] {
		auto *filesystem = new vx::io::Filesystem;
		vx::SetFilesystem(filesystem);
		vx::MountInternalCoreResources();
		return filesystem;
	}();
	return *files;
}

// 100 printable ASCII characters, the mix of ordinary prose.
const std::string &Line() {
	static const std::string line = [] {
		const std::string words =
		    "The quick brown fox jumps over the lazy dog; Pack my box with five dozen liquor jugs! 0123456789 AVAT";
		return words.substr(0, kLineGlyphs);
	}();
	return line;
}

float LineY(unsigned line) { return float(20 + (line * 18) % (kSide - 40)); }

void Count(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

// Lines drawn on a picture by draw_line(picture, font, line index).
template <class DrawLine> void OnPicture(benchmark::State &state, DrawLine draw_line) {
	Files();
	FontEngine font;
	font.SetSize(kSize);
	Picture picture(kSide, kSide, Picture::RGBA8);
	picture.ClearRGBA(1, 1, 1);
	picture.SetFillColorRGBA(0, 0, 0.5f);
	const unsigned lines = unsigned(state.range(0)) / kLineGlyphs;
	for (auto _ : state) {
		for (unsigned i = 0; i < lines; ++i)
			draw_line(picture, font, i);
		benchmark::DoNotOptimize(picture.GetData());
	}
	Count(state);
}

// One DrawText per line: each call empties the glyph cache, so a line renders its distinct glyphs.
void PictureDrawText(benchmark::State &state) {
	OnPicture(state, [](Picture &picture, FontEngine &font, unsigned i) {
		picture.DrawText(font, Line().c_str(), 2.25f, LineY(i));
	});
}

// One DrawGlyph per glyph: each renders its glyph anew (the slow path).
void PictureDrawGlyph(benchmark::State &state) {
	OnPicture(state, [](Picture &picture, FontEngine &font, unsigned i) {
		float x = 2.25f;
		for (char c : Line()) {
			picture.DrawGlyph(font, uint8_t(c), x, LineY(i));
			x += 9;
		}
	});
}

// The yardstick: AGG's engine and cache used directly, as an AGG program draws text.
struct DirectText {
	using Engine = agg::font_engine_freetype_int32;
	using PixelFormat = agg::pixfmt_rgba32;
	Engine engine{32};
	agg::font_cache_manager<Engine> cache{engine, 32};
	vx::ByteArray font_file;
	std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 255);
	agg::rendering_buffer rows{pixels.data(), kSide, kSide, int(kSide * 4)};
	PixelFormat pixel_format{rows};
	agg::renderer_base<PixelFormat> base{pixel_format};
	agg::renderer_scanline_aa_solid<agg::renderer_base<PixelFormat>> solid{base};

	DirectText() {
		Files().FileLoad(FontEngine::kDefaultFont, font_file);
		engine.load_font(FontEngine::kDefaultFont, 0, agg::glyph_ren_agg_gray8, font_file.data(),
		                 long(font_file.size()));
		engine.hinting(false);
		engine.flip_y(true);
		engine.width(kSize);
		engine.height(kSize);
		solid.color(agg::rgba8(0, 0, 128, 255));
	}

	void Glyph(const agg::glyph_cache *glyph, double x, double y) {
		cache.init_embedded_adaptors(glyph, std::floor(x + 0.5), std::floor(y + 0.5));
		agg::render_scanlines(cache.gray8_adaptor(), cache.gray8_scanline(), solid);
	}

	void Text(const std::string &text, double x, double y) {
		for (char c : text) {
			const agg::glyph_cache *glyph = cache.glyph(uint8_t(c));
			if (!glyph)
				continue;
			cache.add_kerning(&x, &y);
			Glyph(glyph, x, y);
			x += glyph->advance_x;
			y += glyph->advance_y;
		}
	}
};

// Lines drawn straight through AGG; with reset the cache is emptied per line, as DrawText does
// (the same work as PictureDrawText), else every glyph is rendered once for the whole run.
void AGGText(benchmark::State &state, bool reset) {
	DirectText direct;
	const unsigned lines = unsigned(state.range(0)) / kLineGlyphs;
	for (auto _ : state) {
		for (unsigned i = 0; i < lines; ++i) {
			if (reset)
				direct.cache.reset_cache();
			else
				direct.cache.reset_last_glyph();
			direct.Text(Line(), 2.25, LineY(i));
		}
		benchmark::DoNotOptimize(direct.pixels.data());
	}
	Count(state);
}
void AGGTextResetPerLine(benchmark::State &state) { AGGText(state, true); }
void AGGTextCached(benchmark::State &state) { AGGText(state, false); }

// Each glyph rendered anew: the same work as PictureDrawGlyph.
void AGGGlyphUncached(benchmark::State &state) {
	DirectText direct;
	const unsigned lines = unsigned(state.range(0)) / kLineGlyphs;
	for (auto _ : state) {
		for (unsigned i = 0; i < lines; ++i) {
			double x = 2.25;
			for (char c : Line()) {
				direct.cache.reset_cache();
				if (const agg::glyph_cache *glyph = direct.cache.glyph(uint8_t(c)))
					direct.Glyph(glyph, x, LineY(i));
				x += 9;
			}
		}
		benchmark::DoNotOptimize(direct.pixels.data());
	}
	Count(state);
}

// The yardstick of a program that uses FreeType alone: each line's glyphs are loaded and rendered
// by FreeType into an 8-bit bitmap of the line (kerned, at whole-pixel pens), which is then blended
// onto the RGBA8 pixels in the text colour with a straight-alpha blend. With `keep`, each glyph's
// bitmap is rendered once and kept, as a program with a glyph cache does.
struct FreeTypeLine {
	struct Kept {
		bool ready = false;
		FT_UInt index = 0;
		int left = 0, top = 0;
		unsigned width = 0, rows = 0;
		long advance = 0;
		std::vector<uint8_t> bitmap;
	};
	Kept kept[256];
	bool keep = false;

	FT_Library library = nullptr;
	FT_Face face = nullptr;
	vx::ByteArray font_file;
	std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 255);
	static constexpr int kLineHeight = 24, kAscent = 18;
	std::vector<uint8_t> line = std::vector<uint8_t>(size_t(kSide) * kLineHeight);

	FreeTypeLine() {
		Files().FileLoad(FontEngine::kDefaultFont, font_file);
		FT_Init_FreeType(&library);
		FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(font_file.data()), FT_Long(font_file.size()), 0,
		                   &face);
		FT_Set_Pixel_Sizes(face, unsigned(kSize), unsigned(kSize));
	}
	~FreeTypeLine() {
		FT_Done_Face(face);
		FT_Done_FreeType(library);
	}

	void Text(const std::string &text, int x0, int baseline) {
		std::fill(line.begin(), line.end(), 0);
		long pen = 0; // 26.6
		FT_UInt previous = 0;
		int right = 0;
		for (char c : text) {
			const FT_UInt index = FT_Get_Char_Index(face, uint8_t(c));
			if (previous && FT_HAS_KERNING(face)) {
				FT_Vector kerning;
				FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
				pen += kerning.x;
			}
			previous = index;
			Kept &glyph = kept[uint8_t(c)];
			if (!keep || !glyph.ready) {
				if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
					continue;
				const FT_GlyphSlot slot = face->glyph;
				glyph.left = slot->bitmap_left;
				glyph.top = slot->bitmap_top;
				glyph.width = slot->bitmap.width;
				glyph.rows = slot->bitmap.rows;
				glyph.advance = slot->advance.x;
				glyph.bitmap.resize(size_t(glyph.width) * glyph.rows);
				for (unsigned row = 0; row < glyph.rows; ++row)
					std::memcpy(glyph.bitmap.data() + size_t(row) * glyph.width,
					            slot->bitmap.buffer + ptrdiff_t(row) * slot->bitmap.pitch, glyph.width);
				glyph.ready = true;
			}
			const int left = int((pen + 32) >> 6) + glyph.left;
			const int top = kAscent - glyph.top;
			for (unsigned row = 0; row < glyph.rows; ++row) {
				const int y = top + int(row);
				if (y < 0 || y >= kLineHeight)
					continue;
				const uint8_t *source = glyph.bitmap.data() + size_t(row) * glyph.width;
				uint8_t *target = line.data() + size_t(y) * kSide;
				for (unsigned column = 0; column < glyph.width; ++column) {
					const int x = left + int(column);
					if (x >= 0 && x < int(kSide))
						target[x] = std::max(target[x], source[column]);
				}
			}
			right = std::max(right, left + int(glyph.width));
			pen += glyph.advance;
		}
		Blend(x0, baseline - kAscent, std::min(right, int(kSide) - x0));
	}

	void Blend(int x0, int y0, int width) {
		const unsigned color[3] = {0, 0, 128};
		for (int row = 0; row < kLineHeight; ++row) {
			const int y = y0 + row;
			if (y < 0 || y >= int(kSide))
				continue;
			const uint8_t *coverage = line.data() + size_t(row) * kSide;
			uint8_t *target = pixels.data() + (size_t(y) * kSide + size_t(x0)) * 4;
			for (int x = 0; x < width; ++x, target += 4) {
				const unsigned a = coverage[x];
				if (!a)
					continue;
				for (int k = 0; k < 3; ++k)
					target[k] = uint8_t(target[k] + ((int(color[k]) - int(target[k])) * int(a) + 127) / 255);
				target[3] = uint8_t(target[3] + a - (target[3] * a + 127) / 255);
			}
		}
	}
};

void FreeTypeLines(benchmark::State &state, bool keep) {
	FreeTypeLine direct;
	direct.keep = keep;
	const unsigned lines = unsigned(state.range(0)) / kLineGlyphs;
	for (auto _ : state) {
		for (unsigned i = 0; i < lines; ++i)
			direct.Text(Line(), 2, int(LineY(i)));
		benchmark::DoNotOptimize(direct.pixels.data());
	}
	Count(state);
}
void FreeTypeRendered(benchmark::State &state) { FreeTypeLines(state, false); }
void FreeTypeKept(benchmark::State &state) { FreeTypeLines(state, true); }

BENCHMARK(PictureDrawText)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGTextResetPerLine)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGTextCached)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureDrawGlyph)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGGlyphUncached)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeRendered)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeKept)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);

} // namespace
