#pragma once

// The blit bodies of AGGRenderer, included only by agg_renderer_operations.h.

#include "engine/foundation/log.h"
#include "engine/picture/agg_renderer.h"
#include "engine/picture/color_channels.h"
#include "engine/picture/image_filters.h"
#include "engine/picture/straight_alpha_span_filter.h"

#include <agg_image_accessors.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_gray.h>
#include <agg_span_image_filter_rgb.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The interpolator keeps source coordinates as ints in 1/256 pixel and steps between the images
// of span ends (up to half a pixel past the area), so those images and their differences must
// stay well inside int. An affine map takes its extremes on the corners, so checking the corners
// of the covered area suffices; no source picture comes near the limit.
inline bool SamplesFitInterpolator(const agg::trans_affine &m, double x1, double y1, double x2, double y2) {
	constexpr double kLimit = 1048576.0; // 2^20 pixels: 2^28 in 1/256 steps
	const double xs[] = {x1, x2, x2, x1}, ys[] = {y1, y1, y2, y2};
	for (int i = 0; i < 4; ++i) {
		double x = xs[i], y = ys[i];
		m.transform(&x, &y);
		if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit))
			return false;
	}
	return true;
}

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
		// precision keeps far coordinates out of the rasteriser's fixed point.
		const agg::rect_i &box = base_renderer.clip_box();
		const double x1 = std::max<double>(std::min(dst_rect.sx, dst_rect.ex), box.x1);
		const double y1 = std::max<double>(std::min(dst_rect.sy, dst_rect.ey), box.y1);
		const double x2 = std::min<double>(std::max(dst_rect.sx, dst_rect.ex), double(box.x2) + 1);
		const double y2 = std::min<double>(std::max(dst_rect.sy, dst_rect.ey), double(box.y2) + 1);
		if (x1 >= x2 || y1 >= y2)
			return true;
		agg::trans_affine transform(m.e[0], m.e[3], m.e[1], m.e[4], m.e[2], m.e[5]);
		if (!SamplesFitInterpolator(transform, x1, y1, x2, y2))
			return true;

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
		using Interpolator = agg::span_interpolator_linear<>;
		Accessor accessor(src_format, agg_renderer_detail::Converted<ColorType>(fill_color));
		Interpolator interpolator(transform);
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
