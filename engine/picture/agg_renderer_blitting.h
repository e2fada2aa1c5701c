#pragma once

// The blit bodies of AGGRenderer, included only by agg_renderer_operations.h.

#include "engine/foundation/log.h"
#include "engine/picture/agg_renderer.h"
#include "engine/picture/color_channels.h"
#include "engine/picture/image_filters.h"
#include "engine/picture/rect_span_interpolator.h"
#include "engine/picture/straight_alpha_row.h"
#include "engine/picture/straight_alpha_span_filter.h"

#include "engine/picture/agg_colors.h"
#include <agg_image_accessors.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_gray.h>
#include <agg_span_image_filter_rgb.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx {

namespace agg_renderer_detail {

inline constexpr const char *kBlitFormatMismatch =
    "Cannot blit between different source and destination picture format";

// The packed formats have no image generators in AGG and GrayF gets none either.
template <Picture::Format F>
constexpr bool kHasImageFilters = F != Picture::GrayF &&F != Picture::RGB555 &&F != Picture::RGB565;
template <Picture::Format F>
constexpr bool kIsGray = F == Picture::Gray8 || F == Picture::Gray16 || F == Picture::GrayF;
template <Picture::Format F>
constexpr bool kIsRGB = F == Picture::RGB8 || F == Picture::BGR8 || F == Picture::RGB16 || F == Picture::BGR16 ||
                        F == Picture::RGBF || F == Picture::BGRF;

// The nearest and the filtering span generator of a format's colour family.
template <Picture::Format F, class Source, class Interpolator> struct ImageSpanGenerators {
	using Nearest = agg::span_image_filter_rgba_nn<Source, Interpolator>;
	using Filtered = StraightAlphaSpanFilterRGBA<Source, Interpolator>;
};
template <Picture::Format F, class Source, class Interpolator>
requires kIsGray<F>
struct ImageSpanGenerators<F, Source, Interpolator> {
	using Nearest = agg::span_image_filter_gray_nn<Source, Interpolator>;
	using Filtered = agg::span_image_filter_gray<Source, Interpolator>;
};
template <Picture::Format F, class Source, class Interpolator>
requires kIsRGB<F>
struct ImageSpanGenerators<F, Source, Interpolator> {
	using Nearest = agg::span_image_filter_rgb_nn<Source, Interpolator>;
	using Filtered = agg::span_image_filter_rgb<Source, Interpolator>;
};

// The 8-bit four-channel formats, whose rows BlendStraightAlphaRow blends as their blender does.
template <class PixelFormat> constexpr bool kIsStraightRGBA8 = false;
template <class Order> constexpr bool kIsStraightRGBA8<agg_pixel_formats::RGBA<agg::rgba8T<agg::linear>, Order>> = true;

} // namespace agg_renderer_detail

template <Picture::Format F>
bool AGGRenderer<F>::BlitTransform(const Picture &src, const iRect &dst_rect, const Matrix3 &m, int32_t filter) {
	using namespace agg_renderer_detail;
	if constexpr (!kHasImageFilters<F>) {
		return false;
	} else {
		if (src.GetFormat() != F) {
			error(kBlitFormatMismatch);
			return false;
		}
		// Only the part inside the clip box is drawn: clipping the polygon there in double
		// precision keeps far coordinates out of the rasteriser's fixed point. The interpolator
		// still steps as over the whole rectangle.
		const agg::rect_i &box = base_renderer.clip_box();
		const int64_t left = std::min(dst_rect.sx, dst_rect.ex), top = std::min(dst_rect.sy, dst_rect.ey);
		const int64_t right = std::max(dst_rect.sx, dst_rect.ex), bottom = std::max(dst_rect.sy, dst_rect.ey);
		const double x1 = double(std::max<int64_t>(left, box.x1)), y1 = double(std::max<int64_t>(top, box.y1));
		const double x2 = double(std::min<int64_t>(right, int64_t(box.x2) + 1));
		const double y2 = double(std::min<int64_t>(bottom, int64_t(box.y2) + 1));
		if (x1 >= x2 || y1 >= y2)
			return true;
		if (filter == Picture::Nearest && BlitByWholePixels(src, x1, y1, x2, y2, m))
			return true;
		const agg::trans_affine transform(m.e[0], m.e[3], m.e[1], m.e[4], m.e[2], m.e[5]);

		agg::rasterizer_scanline_aa<> area;
		area.move_to_d(x1, y1);
		area.line_to_d(x2, y1);
		area.line_to_d(x2, y2);
		area.line_to_d(x1, y2);
		area.close_polygon();

		agg::row_accessor<unsigned char> src_rows(const_cast<uint8_t *>(src.GetData()), src.GetWidth(), src.GetHeight(),
		                                          int(src.GetStride()));
		PixelFormat src_format(src_rows);
		using Accessor = agg::image_accessor_clip<PixelFormat>;
		using Interpolator = RectSpanInterpolator;
		Accessor accessor(src_format, agg_renderer_detail::Converted<ColorType>(fill_color));
		Interpolator interpolator(transform, left, right - left);
		agg::span_allocator<ColorType> spans;
		agg::scanline_u8 covers;
		using Generators = ImageSpanGenerators<F, Accessor, Interpolator>;
		if (filter == Picture::Nearest) {
			typename Generators::Nearest generator(accessor, interpolator);
			agg::render_scanlines_aa(area, covers, base_renderer, spans, generator);
		} else {
			agg::image_filter_lut lut;
			ComputeImageFilterLut(lut, filter);
			typename Generators::Filtered generator(accessor, interpolator, lut);
			agg::render_scanlines_aa(area, covers, base_renderer, spans, generator);
		}
		return true;
	}
}

template <Picture::Format F>
bool AGGRenderer<F>::BlitByWholePixels(const Picture &src, double x1, double y1, double x2, double y2,
                                       const Matrix3 &m) {
	// Only a shift by whole pixels whose source lies inside the source picture: every destination
	// pixel then takes exactly one source pixel, as the nearest filter would pick it, and the rows
	// go straight to the blender the span pipeline ends in, with full cover, so the bytes are the
	// same. Anything else (scale, rotation, fractions, the fill colour past the source's edges)
	// takes the pipeline.
	if (m.e[0] != 1.f || m.e[4] != 1.f || m.e[1] != 0.f || m.e[3] != 0.f)
		return false;
	const float dx = m.e[2], dy = m.e[5];
	constexpr float kExact = float(1 << 24);
	if (!(std::fabs(dx) < kExact && std::fabs(dy) < kExact) || dx != std::floor(dx) || dy != std::floor(dy))
		return false;
	const int64_t left = int64_t(x1), top = int64_t(y1), right = int64_t(x2), bottom = int64_t(y2);
	const int64_t sx = left + int64_t(dx), sy = top + int64_t(dy);
	if (sx < 0 || sy < 0 || sx + (right - left) > int64_t(src.GetWidth()) ||
	    sy + (bottom - top) > int64_t(src.GetHeight()))
		return false;
	agg::row_accessor<unsigned char> src_rows(const_cast<uint8_t *>(src.GetData()), src.GetWidth(), src.GetHeight(),
	                                          int(src.GetStride()));
	const auto width = int(right - left);
	if constexpr (agg_renderer_detail::kIsStraightRGBA8<PixelFormat>) {
		// Straight to the bytes, four pixels at a time.
		for (int64_t y = top; y < bottom; ++y)
			BlendStraightAlphaRow<PixelFormat::order_type::A>(base_renderer.ren().pix_ptr(int(left), int(y)),
			                                                  src_rows.row_ptr(int(y - top + sy)) + 4 * sx,
			                                                  size_t(width));
		return true;
	}
	PixelFormat src_format(src_rows);
	thread_local std::vector<ColorType> span;
	span.resize(size_t(width));
	for (int64_t y = top; y < bottom; ++y) {
		const int source_y = int(y - top + sy);
		for (int i = 0; i < width; ++i)
			span[size_t(i)] = src_format.pixel(int(sx) + i, source_y);
		base_renderer.blend_color_hspan(int(left), int(y), width, span.data(), nullptr, agg::cover_full);
	}
	return true;
}

template <Picture::Format F> bool AGGRenderer<F>::BlitCopy(const Picture &src, const iRect &src_rect, iVector2 pos) {
	if (src.GetFormat() != F) {
		error(agg_renderer_detail::kBlitFormatMismatch);
		return false;
	}
	// Cut the source rectangle to the source first, in 64 bits, so that AGG's own clipping
	// (which adds one to the ends and forms offsets in int) sees only small numbers.
	int64_t sx = src_rect.sx, sy = src_rect.sy, ex = src_rect.ex, ey = src_rect.ey;
	int64_t x = pos.x, y = pos.y;
	if (sx < 0) {
		x -= sx;
		sx = 0;
	}
	if (sy < 0) {
		y -= sy;
		sy = 0;
	}
	ex = std::min<int64_t>(ex, int64_t(src.GetWidth()) - 1);
	ey = std::min<int64_t>(ey, int64_t(src.GetHeight()) - 1);
	// Past 2^24 the destination lies outside any picture.
	constexpr int64_t kFar = int64_t(1) << 24;
	if (ex < sx || ey < sy || x >= kFar || y >= kFar || x + (ex - sx) < 0 || y + (ey - sy) < 0)
		return true;
	const agg::rect_i area{int(sx), int(sy), int(ex), int(ey)};
	agg::row_accessor<unsigned char> src_rows(const_cast<uint8_t *>(src.GetData()), src.GetWidth(), src.GetHeight(),
	                                          int(src.GetStride()));
	base_renderer.copy_from(src_rows, &area, int(x - sx), int(y - sy));
	return true;
}

} // namespace vx
