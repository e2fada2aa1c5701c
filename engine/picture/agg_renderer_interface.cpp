/*
 * Holds the format-independent part of the renderers: attaching rows, keeping the drawing state,
 * and turning a run-time format into the matching AGGRenderer instantiation. Colours stay
 * unconverted until something is drawn, so CopyDrawingState carries them between formats without
 * loss.
 */
#include "engine/picture/agg_renderer.h"

namespace vx {

// The base constructor runs this before AGGRenderer builds pixel_format over rows.
void IAGGRenderer::AttachRows(Picture &picture) {
	// Without pixels the size becomes 0 x 0, on which Clear and Flip return early.
	if (picture.GetData())
		rows.attach(picture.GetData(), picture.GetWidth(), picture.GetHeight(), int(picture.GetStride()));
	else
		rows.attach(nullptr, 0, 0, 0);
}

void IAGGRenderer::SetFillColor(float r, float g, float b, float a) { fill_color = agg::rgba(r, g, b, a); }

void IAGGRenderer::SetPenColor(float r, float g, float b, float a) { pen_color = agg::rgba(r, g, b, a); }

void IAGGRenderer::CopyDrawingState(const IAGGRenderer &other) {
	brush_mode = other.brush_mode;
	fill_color = other.fill_color;
	pen_mode = other.pen_mode;
	pen_color = other.pen_color;
	pen_width = other.pen_width;
	pen_cap = other.pen_cap;
	line_join = other.line_join;
	inner_join = other.inner_join;
}

// The caller owns the returned object.
IAGGRenderer *MakeAGGRenderer(Picture::Format format, Picture &picture) {
	switch (format) {
#define VX_MAKE(f)                                                                                                     \
	case Picture::f: return new AGGRenderer<Picture::f>(picture)
		VX_MAKE(Gray8);
		VX_MAKE(Gray16);
		VX_MAKE(GrayF);
		VX_MAKE(RGB555);
		VX_MAKE(RGB565);
		VX_MAKE(RGB8);
		VX_MAKE(BGR8);
		VX_MAKE(RGBA8);
		VX_MAKE(BGRA8);
		VX_MAKE(ARGB8);
		VX_MAKE(ABGR8);
		VX_MAKE(RGB16);
		VX_MAKE(BGR16);
		VX_MAKE(RGBA16);
		VX_MAKE(BGRA16);
		VX_MAKE(ARGB16);
		VX_MAKE(ABGR16);
		VX_MAKE(RGBF);
		VX_MAKE(BGRF);
		VX_MAKE(RGBAF);
		VX_MAKE(BGRAF);
		VX_MAKE(ARGBF);
		VX_MAKE(ABGRF);
#undef VX_MAKE
	// This and values outside the enumeration fall through to null.
	case Picture::InvalidFormat: break;
	}
	return nullptr;
}

} // namespace vx
