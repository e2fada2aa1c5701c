#include "engine/picture/freetype/glyph_outline_limit.h"

#include <algorithm>
#include <cstdint>

namespace vx {

bool GlyphOutlineFits(const FT_FaceRec &face) {
	const FT_GlyphSlot slot = face.glyph;
	if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points <= 0)
		return true;
	const int64_t ems = face.size ? std::max(face.size->metrics.x_ppem, face.size->metrics.y_ppem) : 0;
	// In 26.6 fixed point, as the outline's points are.
	const int64_t reach = std::max(GlyphOutlineLimit::kEms * ems, GlyphOutlineLimit::kMinPixels) * 64;
	const FT_Outline &outline = slot->outline;
	int64_t x_min = outline.points[0].x, x_max = x_min, y_min = outline.points[0].y, y_max = y_min;
	for (int i = 0; i < outline.n_points; ++i) {
		const FT_Vector &point = outline.points[i];
		// Compared before anything is subtracted, so that no far point can overflow.
		if (point.x < -reach || point.x > reach || point.y < -reach || point.y > reach)
			return false;
		x_min = std::min<int64_t>(x_min, point.x);
		x_max = std::max<int64_t>(x_max, point.x);
		y_min = std::min<int64_t>(y_min, point.y);
		y_max = std::max<int64_t>(y_max, point.y);
	}
	// The whole pixels the box touches: from the one holding its least coordinate to the one its
	// greatest coordinate ends.
	const int64_t columns = ((x_max + 63) >> 6) - (x_min >> 6), rows = ((y_max + 63) >> 6) - (y_min >> 6);
	return columns * rows <= GlyphOutlineLimit::kMaxArea;
}

} // namespace vx
