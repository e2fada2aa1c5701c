#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace vx {

// How far a glyph's outline may reach before the font engine refuses to rasterise it. AGG
// rasterises a glyph whole and the glyph cache keeps its coverage whole, so a malformed font whose
// outlines reach thousands of em would cost gigabytes per glyph. Text glyphs keep within a few em
// of their origin: DejaVu Sans reaches under 2 em, the DejaVu mathematical font under 4.
struct GlyphOutlineLimit {
	// No point of an outline lies further from the glyph's origin than this many em (pixel sizes)...
	static constexpr int64_t kEms = 8;
	// ...or than this many pixels where that is more: the smallest sizes refuse nothing that costs.
	static constexpr int64_t kMinPixels = 64;
	// The whole pixels the outline's box touches: 4 em squared at the font engine's largest size
	// (8192), so that every glyph of a text font still renders there. It keeps the coverage and
	// AGG's serialised scanlines well inside 32-bit byte counts.
	static constexpr int64_t kMaxArea = int64_t(1) << 28;
};

// True when the glyph loaded into the face's slot can be rasterised: it is no outline (nothing to
// rasterise), or its outline's control box, which holds every pixel the outline covers, keeps
// within GlyphOutlineLimit at the face's pixel size.
bool GlyphOutlineFits(const FT_FaceRec &face);

} // namespace vx
