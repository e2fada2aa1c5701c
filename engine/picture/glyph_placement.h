#pragma once

#include "engine/foundation/utf8.h"
#include "engine/picture/glyph_cache.h"

#include "engine/picture/agg_colors.h"
#include <agg_basics.h>
#include <agg_renderer_scanline.h>

#include <cmath>

// Where glyph coverage lands on a picture: origins rounded to whole pixels, text laid out with
// advances and kerning, and only glyphs that can reach the clip box drawn.
namespace vx::glyph_placement {

// Half away from zero, in double (whole numbers stay exact however large).
inline double RoundAway(double v) { return v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5); }

// True when the glyph has coverage and, with its origin at (x, y), meets the inclusive box. This
// also keeps every coordinate the adaptor computes within int: glyph bounds are small and the box
// lies inside a picture.
inline bool Reaches(const agg::glyph_cache &glyph, double x, double y, const agg::rect_i &box) {
	const agg::rect_i &b = glyph.bounds;
	if (glyph.data_type != agg::glyph_data_gray8 || !glyph.data || b.x1 >= b.x2 || b.y1 >= b.y2)
		return false;
	return x + b.x2 > box.x1 && x + b.x1 <= box.x2 && y + b.y2 > box.y1 && y + b.y1 <= box.y2;
}

// Blends the glyph's coverage with its origin at the whole pixel (x, y) through the renderer,
// whose colour is already set.
template <class Renderer>
void Render(GlyphCache &cache, const agg::glyph_cache &glyph, double x, double y, const agg::rect_i &box,
            Renderer &renderer) {
	if (!Reaches(glyph, x, y, box))
		return;
	cache.init_embedded_adaptors(&glyph, x, y);
	agg::render_scanlines(cache.gray8_adaptor(), cache.gray8_scanline(), renderer);
}

// Walks the UTF-8 text (never past its NUL, even inside a cut-short sequence) and calls
// draw(glyph, x, y) with each glyph found and its whole-pixel origin. The pen starts at (x, y),
// moves by each glyph's advance and by the kerning of each pair of glyphs found in a row.
template <class Draw> void LayOut(GlyphCache &cache, const char *text, double x, double y, Draw draw) {
	if (!text)
		return;
	while (*text) {
		uint32_t code_point = 0;
		text += utf8_decode(text, code_point);
		const agg::glyph_cache *glyph = cache.glyph(code_point);
		if (!glyph)
			continue;
		cache.add_kerning(&x, &y);
		draw(*glyph, RoundAway(x), RoundAway(y));
		x += glyph->advance_x;
		y += glyph->advance_y;
	}
}

} // namespace vx::glyph_placement
