#pragma once

#include "engine/math/vector4.h"
#include "engine/picture/picture.h"

#include <agg_color_rgba.h>

namespace vx {

// What a picture asks of the renderer of its format. The base keeps the drawing state, which a
// picture copy and a format conversion carry from one renderer to the next.
class IAGGRenderer {
public:
	virtual ~IAGGRenderer() = default;

	// Clip box: inclusive ends, the whole picture by default.
	virtual void ClearClipping() = 0;
	// Orders the corners and intersects with the picture; false (and an empty box) when nothing
	// remains.
	virtual bool SetClipping(int x1, int y1, int x2, int y2) = 0;
	// Stores the converted colour in every pixel, ignoring the clip box.
	virtual void Clear(float r, float g, float b, float a) = 0;
	// (0, 0, 0, 0) outside the clip box.
	virtual Vector4 GetPixel(int x, int y) const = 0;
	virtual void PutPixel(int x, int y, float r, float g, float b, float a) = 0;
	virtual void BlendPixel(int x, int y, float r, float g, float b, float a) = 0;
	virtual void SetFillColor(float r, float g, float b, float a);
	virtual void SetPenColor(float r, float g, float b, float a);
	virtual void Flip(bool horizontal, bool vertical) = 0;

	// Everything but the pixels, the clip box and the path.
	void CopyDrawingState(const IAGGRenderer &other);

	Picture::BrushMode brush_mode = Picture::BrushSolid;
	agg::rgba fill_color{0, 0, 0, 1};
	Picture::PenMode pen_mode = Picture::PenSolid;
	agg::rgba pen_color{0, 0, 0, 1};
	float pen_width = 1;
	Picture::PenCap pen_cap = Picture::ButtCap;
	Picture::LineJoin line_join = Picture::MiterJoin;
	Picture::InnerJoin inner_join = Picture::InnerMiter;
};

// The renderer of an empty picture: no pixels, so nothing to read, write or keep.
class NullAGGRenderer final : public IAGGRenderer {
public:
	void ClearClipping() override {}
	bool SetClipping(int, int, int, int) override { return false; }
	void Clear(float, float, float, float) override {}
	Vector4 GetPixel(int, int) const override { return {0, 0, 0, 0}; }
	void PutPixel(int, int, float, float, float, float) override {}
	void BlendPixel(int, int, float, float, float, float) override {}
	void SetFillColor(float, float, float, float) override {}
	void SetPenColor(float, float, float, float) override {}
	void Flip(bool, bool) override {}
};

// The renderer for a pixel format over the picture's rows (which must outlive it); null for a
// value that is not a pixel format.
IAGGRenderer *MakeAGGRenderer(Picture::Format format, agg::row_accessor<unsigned char> &rows);

} // namespace vx
