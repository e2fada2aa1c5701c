/*
 * Collects geometry in the renderer's path until DrawPath rasterises it, and draws glyphs straight
 * from a font's cache. Both end in solid_renderer, which holds one colour at a time, so the colour
 * is set before each rendering. The colours go through Converted, which agg_renderer_operations.h
 * must declare before it includes these bodies.
 */
#pragma once

// The vector path and glyph bodies of AGGRenderer, included only by agg_renderer_operations.h.

#include "engine/picture/agg_renderer.h"
#include "engine/picture/color_channels.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/glyph_placement.h"
#include "engine/picture/path_geometry.h"

#include "engine/picture/agg_colors.h"
#include <agg_conv_stroke.h>

#include <cmath>

namespace vx {

template <Picture::Format F> void AGGRenderer<F>::MoveTo(float x, float y) { path.move_to(x, y); }

template <Picture::Format F> void AGGRenderer<F>::LineTo(float x, float y) { path.line_to(x, y); }

template <Picture::Format F> void AGGRenderer<F>::ClosePolygon() {
	// AGG adds the end-poly only after a vertex command: never on an empty or ended path.
	path.close_polygon();
}

template <Picture::Format F> void AGGRenderer<F>::AddEllipse(float x, float y, float rx, float ry) {
	path_geometry::AddEllipse(path, x, y, rx, ry);
}

template <Picture::Format F> void AGGRenderer<F>::AddRoundedRect(float x1, float y1, float x2, float y2, float radius) {
	path_geometry::AddRoundedRect(path, x1, y1, x2, y2, radius);
}

template <Picture::Format F> void AGGRenderer<F>::DrawPath() {
	const agg::rect_i &box = base_renderer.clip_box();
	// An empty clip box, an empty path or one that IsFinite rejects draws nothing, but still
	// reaches free_all below.
	if (box.x1 <= box.x2 && box.y1 <= box.y2 && path.total_vertices() && path_geometry::IsFinite(path)) {
		// The box's end is inclusive; the rasteriser's is the edge after the last pixel.
		rasterizer.clip_box(box.x1, box.y1, double(box.x2) + 1, double(box.y2) + 1);
		if (brush_mode == Picture::BrushSolid) {
			rasterizer.reset();
			rasterizer.add_path(path);
			solid_renderer.color(agg_renderer_detail::Converted<ColorType>(fill_color));
			agg::render_scanlines(rasterizer, scanline, solid_renderer);
		}
		// A NaN or infinite width drops only the stroke; the fill is already drawn.
		if (pen_mode == Picture::PenSolid && std::isfinite(pen_width)) {
			// The stroke reads path lazily, when add_path pulls its vertices, so the settings must
			// all be made before that call.
			agg::conv_stroke<agg::path_storage> stroke(path);
			stroke.width(pen_width);
			stroke.line_cap(path_geometry::LineCap(pen_cap));
			stroke.line_join(path_geometry::LineJoin(line_join));
			stroke.inner_join(path_geometry::InnerJoin(inner_join));
			// Round caps and joins are arcs of half the pen width, so a pen 10 wide passes 5.
			stroke.approximation_scale(
			    path_geometry::ApproximationScale(pen_width / 2.0, path_geometry::kMaxStrokeHalfWidth));
			// Without this reset the fill's outline would be painted again in the pen colour.
			rasterizer.reset();
			rasterizer.add_path(stroke);
			solid_renderer.color(agg_renderer_detail::Converted<ColorType>(pen_color));
			agg::render_scanlines(rasterizer, scanline, solid_renderer);
		}
		rasterizer.reset();
	}
	// Outside the test, so that a path that was not drawn does not leak into the next one.
	path.free_all();
}

template <Picture::Format F> void AGGRenderer<F>::DrawGlyph(FontEngine &font, unsigned code_point, float x, float y) {
	// Emptied before the lookup, never after it: the glyph pointer refers to the cache's own
	// entry.
	font.cache.reset_cache();
	const agg::glyph_cache *glyph = font.cache.glyph(code_point);
	if (!glyph)
		return;
	solid_renderer.color(agg_renderer_detail::Converted<ColorType>(fill_color));
	glyph_placement::Render(font.cache, *glyph, glyph_placement::RoundAway(x), glyph_placement::RoundAway(y),
	                        base_renderer.clip_box(), solid_renderer);
}

template <Picture::Format F> void AGGRenderer<F>::DrawText(FontEngine &font, const char *text, float x, float y) {
	font.cache.reset_cache();
	// Set once, before LayOut calls back for the glyphs, so the whole text has one colour.
	solid_renderer.color(agg_renderer_detail::Converted<ColorType>(fill_color));
	glyph_placement::LayOut(font.cache, text, x, y, [&](const agg::glyph_cache &glyph, double gx, double gy) {
		glyph_placement::Render(font.cache, glyph, gx, gy, base_renderer.clip_box(), solid_renderer);
	});
}

} // namespace vx
