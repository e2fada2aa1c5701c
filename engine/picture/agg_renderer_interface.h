#pragma once

#include "engine/math/vector4.h"
#include "engine/picture/picture.h"

#include "engine/picture/agg_colors.h"
#include <agg_color_rgba.h>
#include <agg_rendering_buffer.h>

namespace vx {

class FontEngine;

// What a picture asks of the renderer of its format. The base keeps the drawing state, which a
// picture copy and a format conversion carry from one renderer to the next.
class IAGGRenderer {
public:
	IAGGRenderer() = default;
	// Attached to the picture's pixels as they are now.
	explicit IAGGRenderer(Picture &picture) { AttachRows(picture); }
	// The pixel format of a renderer points at its rows, which must therefore never move.
	IAGGRenderer(const IAGGRenderer &) = delete;
	IAGGRenderer &operator=(const IAGGRenderer &) = delete;
	virtual ~IAGGRenderer() = default;

	// Points the rows at the picture's pixels, which keep the size and format the renderer was
	// made for (a picture whose pixels were exchanged with another's); none when it has no pixels.
	void AttachRows(Picture &picture);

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
	// The resampling blit: fills dst_rect (ends excluded) with src sampled through m, which maps
	// destination to source coordinates. False for another source format or a format that has
	// no image filter (GrayF and the packed ones).
	virtual bool BlitTransform(const Picture &src, const iRect &dst_rect, const Matrix3 &m, int32_t filter) = 0;
	// Raw rows of src_rect (ends included) to pos, clipped to both pictures and the clip box.
	virtual bool BlitCopy(const Picture &src, const iRect &src_rect, iVector2 pos) = 0;
	virtual void Flip(bool horizontal, bool vertical) = 0;

	// The current path; DrawPath fills it with the fill colour (non-zero rule, open sub-paths
	// closed), strokes it with the pen over the fill, and empties it.
	virtual void MoveTo(float x, float y) = 0;
	virtual void LineTo(float x, float y) = 0;
	// Ends the sub-path with a close command, unless the path is empty or already ended.
	virtual void ClosePolygon() = 0;
	virtual void AddEllipse(float x, float y, float rx, float ry) = 0;
	virtual void AddRoundedRect(float x1, float y1, float x2, float y2, float radius) = 0;
	virtual void DrawPath() = 0;
	// Glyph coverage in the fill colour, the origin rounded to whole pixels; the font's glyph
	// cache is emptied first.
	virtual void DrawGlyph(FontEngine &font, unsigned code_point, float x, float y) = 0;
	// The glyphs of the UTF-8 text along the baseline with the font's advances and kerning.
	virtual void DrawText(FontEngine &font, const char *text, float x, float y) = 0;
	// The other renderer is of the same format over a picture of the same size. Every pixel
	// within the threshold (a distance in channel units scaled to 1).
	virtual bool Compare(const IAGGRenderer &other, float threshold) const = 0;

	// Everything but the pixels, the clip box and the path.
	void CopyDrawingState(const IAGGRenderer &other);

	agg::row_accessor<unsigned char> rows;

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
	bool BlitTransform(const Picture &, const iRect &, const Matrix3 &, int32_t) override { return false; }
	bool BlitCopy(const Picture &, const iRect &, iVector2) override { return false; }
	void Flip(bool, bool) override {}
	void MoveTo(float, float) override {}
	void LineTo(float, float) override {}
	void ClosePolygon() override {}
	void AddEllipse(float, float, float, float) override {}
	void AddRoundedRect(float, float, float, float, float) override {}
	void DrawPath() override {}
	void DrawGlyph(FontEngine &, unsigned, float, float) override {}
	void DrawText(FontEngine &, const char *, float, float) override {}
	bool Compare(const IAGGRenderer &, float) const override { return false; }
};

// The renderer for a pixel format over the picture's pixels as they are now (the buffer must
// outlive it or be replaced through AttachRows); null for a value that is not a pixel format.
IAGGRenderer *MakeAGGRenderer(Picture::Format format, Picture &picture);

} // namespace vx
