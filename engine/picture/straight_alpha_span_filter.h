#pragma once

#include "engine/picture/agg_colors.h"
#include <agg_span_image_filter_rgba.h>

namespace vx {

// AGG's filtering RGBA span generator with the clamp for straight (not premultiplied) alpha.
// AGG's own clamps each colour channel to the alpha, which suits premultiplied pixels only: the
// pictures store straight alpha, so translucent colours would darken ((255, 0, 0, 128) would
// filter to red 128 over 255). Here every channel is clamped to [0, full] on its own.
template <class Source, class Interpolator>
class StraightAlphaSpanFilterRGBA : public agg::span_image_filter_rgba<Source, Interpolator> {
public:
	using Base = agg::span_image_filter_rgba<Source, Interpolator>;
	using color_type = typename Base::color_type;
	using order_type = typename Base::order_type;
	using value_type = typename color_type::value_type;
	using long_type = typename color_type::long_type;

	using Base::Base;

	// The weighting walk is AGG's; only the final clamp differs.
	void generate(color_type *span, int x, int y, unsigned len) {
		this->interpolator().begin(x + this->filter_dx_dbl(), y + this->filter_dy_dbl(), len);
		const unsigned diameter = this->filter().diameter();
		const int start = this->filter().start();
		const agg::int16 *weights = this->filter().weight_array();
		do {
			this->interpolator().coordinates(&x, &y);
			x -= this->filter_dx_int();
			y -= this->filter_dy_int();
			const int x_fract = x & agg::image_subpixel_mask;
			int y_weight_index = agg::image_subpixel_mask - (y & agg::image_subpixel_mask);
			long_type sums[4] = {0, 0, 0, 0};
			const value_type *p = reinterpret_cast<const value_type *>(this->source().span(
			    (x >> agg::image_subpixel_shift) + start, (y >> agg::image_subpixel_shift) + start, diameter));
			for (unsigned row = 0;;) {
				const int weight_y = weights[y_weight_index];
				int x_weight_index = agg::image_subpixel_mask - x_fract;
				for (unsigned column = 0;;) {
					const int weight =
					    (weight_y * weights[x_weight_index] + agg::image_filter_scale / 2) >> agg::image_filter_shift;
					for (int c = 0; c < 4; ++c)
						sums[c] += weight * p[c];
					if (++column == diameter)
						break;
					x_weight_index += agg::image_subpixel_scale;
					p = reinterpret_cast<const value_type *>(this->source().next_x());
				}
				if (++row == diameter)
					break;
				y_weight_index += agg::image_subpixel_scale;
				p = reinterpret_cast<const value_type *>(this->source().next_y());
			}
			for (long_type &sum : sums) {
				sum = color_type::downshift(sum, agg::image_filter_shift);
				if (sum < 0)
					sum = 0;
				if (sum > long_type(color_type::full_value()))
					sum = long_type(color_type::full_value());
			}
			span->r = value_type(sums[order_type::R]);
			span->g = value_type(sums[order_type::G]);
			span->b = value_type(sums[order_type::B]);
			span->a = value_type(sums[order_type::A]);
			++span;
			++this->interpolator();
		} while (--len);
	}
};

} // namespace vx
