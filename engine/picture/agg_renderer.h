#pragma once

#include "engine/picture/agg_pixel_formats.h"
#include "engine/picture/agg_renderer_interface.h"

#include "engine/picture/agg_colors.h"
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

namespace vx {

// The renderer of one picture format. Each format is its own instantiation, so channel width,
// order and alpha are fixed inside every operation; the definitions live in
// agg_renderer_operations.h and are instantiated once per format, a few formats per file.
template <Picture::Format F> class AGGRenderer final : public IAGGRenderer {
public:
	using PixelFormat = AGGPixelFormatOf<F>;
	using ColorType = typename PixelFormat::color_type;

	explicit AGGRenderer(Picture &picture);

	void ClearClipping() override;
	bool SetClipping(int x1, int y1, int x2, int y2) override;
	void Clear(float r, float g, float b, float a) override;
	Vector4 GetPixel(int x, int y) const override;
	void PutPixel(int x, int y, float r, float g, float b, float a) override;
	void BlendPixel(int x, int y, float r, float g, float b, float a) override;
	bool BlitTransform(const Picture &src, const iRect &dst_rect, const Matrix3 &m, int32_t filter) override;
	bool BlitCopy(const Picture &src, const iRect &src_rect, iVector2 pos) override;
	void Flip(bool horizontal, bool vertical) override;
	void MoveTo(float x, float y) override;
	void LineTo(float x, float y) override;
	void ClosePolygon() override;
	void AddEllipse(float x, float y, float rx, float ry) override;
	void AddRoundedRect(float x1, float y1, float x2, float y2, float radius) override;
	void DrawPath() override;
	void DrawGlyph(FontEngine &font, unsigned code_point, float x, float y) override;
	void DrawText(FontEngine &font, const char *text, float x, float y) override;
	bool Compare(const IAGGRenderer &other, float threshold) const override;

	PixelFormat pixel_format;
	agg::renderer_base<PixelFormat> base_renderer;
	agg::renderer_scanline_aa_solid<agg::renderer_base<PixelFormat>> solid_renderer;
	// Clips in double precision to the clip box before the 24.8 fixed-point conversion, so that
	// geometry far outside the picture neither overflows nor costs cells.
	agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
	agg::scanline_p8 scanline;
	agg::path_storage path;
	Picture::Format picture_format = F;

private:
	// The nearest blit of a whole-pixel shift over the destination box [x1, x2) x [y1, y2),
	// already clipped; false when it does not apply.
	bool BlitByWholePixels(const Picture &src, double x1, double y1, double x2, double y2, const Matrix3 &m);
};

// Instantiated in agg_renderer_*.cpp.
extern template class AGGRenderer<Picture::Gray8>;
extern template class AGGRenderer<Picture::Gray16>;
extern template class AGGRenderer<Picture::GrayF>;
extern template class AGGRenderer<Picture::RGB555>;
extern template class AGGRenderer<Picture::RGB565>;
extern template class AGGRenderer<Picture::RGB8>;
extern template class AGGRenderer<Picture::BGR8>;
extern template class AGGRenderer<Picture::RGBA8>;
extern template class AGGRenderer<Picture::BGRA8>;
extern template class AGGRenderer<Picture::ARGB8>;
extern template class AGGRenderer<Picture::ABGR8>;
extern template class AGGRenderer<Picture::RGB16>;
extern template class AGGRenderer<Picture::BGR16>;
extern template class AGGRenderer<Picture::RGBA16>;
extern template class AGGRenderer<Picture::BGRA16>;
extern template class AGGRenderer<Picture::ARGB16>;
extern template class AGGRenderer<Picture::ABGR16>;
extern template class AGGRenderer<Picture::RGBF>;
extern template class AGGRenderer<Picture::BGRF>;
extern template class AGGRenderer<Picture::RGBAF>;
extern template class AGGRenderer<Picture::BGRAF>;
extern template class AGGRenderer<Picture::ARGBF>;
extern template class AGGRenderer<Picture::ABGRF>;

} // namespace vx
