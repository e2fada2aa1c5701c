#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"

#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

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

BENCHMARK(PictureDrawText)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGTextResetPerLine)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGTextCached)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureDrawGlyph)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(AGGGlyphUncached)->Apply(GlyphCounts)->Unit(benchmark::kMillisecond);

} // namespace
