#pragma once

#include "engine/picture/agg_colors.h"
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>

#include <cstddef>
#include <cstdint>

namespace vx {

// Rendered glyphs per font signature (file, size, hinting), in front of AGG's FreeType engine.
// It answers as AGG's font_cache_manager does (glyph lookup, previous and last glyph for
// kerning, cache reset, the embedded coverage adaptors), but keys glyphs by the whole 32-bit
// code point: AGG's cache keeps only the low 16 bits, so U+1F600 would come back as U+F600.
class GlyphCache {
public:
	// The 32-bit engine: the 16-bit one keeps outlines in 1/64 pixel in 16 bits, which wraps for
	// glyphs of a few hundred pixels and garbles them; below that both draw the same pixels.
	using Engine = agg::font_engine_freetype_int32;
	using Gray8Adaptor = Engine::gray8_adaptor_type;
	using Gray8Scanline = Gray8Adaptor::embedded_scanline;

	GlyphCache(Engine &engine, unsigned max_fonts);
	GlyphCache(const GlyphCache &) = delete;
	GlyphCache &operator=(const GlyphCache &) = delete;
	~GlyphCache();

	// Whether the engine has a current face. Until a font loads, AGG's signature is not even a
	// string, and after a failed load the engine has no face: the cache then answers nothing.
	void set_has_font(bool has) {
		has_font = has;
		previous = last = nullptr;
	}

	// The glyph of the code point in the engine's current font and size, rendered on first use;
	// null when the engine cannot give one (no current font). A glyph found becomes the last
	// glyph and the one before it the previous glyph.
	const agg::glyph_cache *glyph(uint32_t code_point);
	// Adds the font's kerning of (previous glyph, last glyph) to x and y; false when either is
	// missing or the font has no kerning.
	bool add_kerning(double *x, double *y);
	// Empties the cache of the engine's current font and forgets the previous and last glyph. A
	// glyph's coverage depends on nothing but the font signature and the code point, so rendering
	// it again gives the same bytes: a font whose glyphs (coverage, records and table) hold at most
	// kKeptBytes keeps them, and the glyphs looked up next come back without being rendered again.
	void reset_cache();
	static constexpr size_t kKeptBytes = size_t(1) << 20;
	void reset_last_glyph() { previous = last = nullptr; }
	const agg::glyph_cache *previous_glyph() const { return previous; }
	const agg::glyph_cache *last_glyph() const { return last; }

	// Points the coverage adaptor at the glyph's data, its origin at (x, y) (whole pixels).
	void init_embedded_adaptors(const agg::glyph_cache *glyph, double x, double y);
	Gray8Adaptor &gray8_adaptor() { return adaptor; }
	Gray8Scanline &gray8_scanline() { return scanline; }

private:
	class FontGlyphs;

	// Makes the font of the signature current, creating it (and dropping the oldest font when
	// all slots are taken) or, with reset, emptying it.
	void select_font(const char *signature, bool reset);
	// Follows the engine when its font or size changed since the last lookup.
	void synchronize();

	Engine &engine;
	FontGlyphs **fonts;
	unsigned max_fonts;
	unsigned font_count = 0;
	FontGlyphs *current = nullptr;
	int change_stamp = -1;
	bool has_font = false;
	const agg::glyph_cache *previous = nullptr;
	const agg::glyph_cache *last = nullptr;
	Gray8Adaptor adaptor;
	Gray8Scanline scanline;
};

} // namespace vx
