#pragma once

// The source coordinates of a blit's destination pixels, in AGG's 1/256-pixel steps.
//
// AGG's linear interpolator maps the two ends of each span and steps between their images, so a
// pixel's coordinates depend on where its span begins. A blit draws its rectangle row by row with
// spans from the rectangle's left end; the part cut away by the clip box is never drawn, yet it
// decides where the visible pixels' steps fall. This interpolator gives every pixel the
// coordinates of the span over the whole row, without stepping through the cut part.
//
// Where a row's ends map too far for those steps to stay inside int (2^20 pixels), each pixel is
// mapped on its own in double precision instead, its coordinates held just beyond any source, so
// that every sample outside the source reads the background as it should.

#include "engine/picture/agg_colors.h"
#include <agg_basics.h>
#include <agg_dda_line.h>
#include <agg_trans_affine.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace vx {

class RectSpanInterpolator {
public:
	enum { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift };
	static constexpr double kScale = subpixel_scale;

	// left and width: the destination rectangle's columns.
	RectSpanInterpolator(const agg::trans_affine &transform, int64_t left, int64_t width)
	    : transform(transform), left(left), width(width) {}

	// x, y: the first pixel's sampling point (its centre); the span lies inside the rectangle.
	void begin(double x, double y, unsigned) {
		const int64_t offset = int64_t(std::floor(x)) - left;
		double row_x = x - double(offset), row_y = y;
		double end_x = row_x + double(width), end_y = y;
		transform.transform(&row_x, &row_y);
		transform.transform(&end_x, &end_y);
		stepped = width <= INT_MAX && Near(row_x) && Near(row_y) && Near(end_x) && Near(end_y);
		if (stepped) {
			x_line = Advanced(agg::iround(row_x * kScale), agg::iround(end_x * kScale), offset);
			y_line = Advanced(agg::iround(row_y * kScale), agg::iround(end_y * kScale), offset);
			return;
		}
		point_x = x;
		point_y = y;
		MapPoint();
	}

	void operator++() {
		if (stepped) {
			++x_line;
			++y_line;
			return;
		}
		point_x += 1.0;
		MapPoint();
	}

	void coordinates(int *x, int *y) const {
		*x = stepped ? x_line.y() : mapped_x;
		*y = stepped ? y_line.y() : mapped_y;
	}

private:
	static constexpr double kNear = 1048576.0; // 2^20 pixels: 2^28 in 1/256 steps

	static bool Near(double v) { return std::fabs(v) < kNear; }

	// NaN and every value past the limit land on the limit, outside any source picture.
	static int Held(double v) {
		const double steps = v * kScale;
		constexpr double limit = kNear * kScale;
		if (!(steps > -limit))
			return -int(limit);
		if (steps >= limit)
			return int(limit);
		return agg::iround(steps);
	}

	void MapPoint() {
		double x = point_x, y = point_y;
		transform.transform(&x, &y);
		mapped_x = Held(x);
		mapped_y = Held(y);
	}

	// The line from `from` to `to` over the row's width, as after `steps` increments: each step
	// adds lft and rem, and carries one whenever the accumulated remainder passes zero.
	agg::dda2_line_interpolator Advanced(int from, int to, int64_t steps) const {
		agg::dda2_line_interpolator line(from, to, int(width));
		const int64_t count = width, total = int64_t(line.mod()) + steps * line.rem();
		const int64_t carries = (total + count - 1) / count;
		const int state[2] = {int(total - carries * count), int(line.y() + steps * line.lft() + carries)};
		line.load(state);
		return line;
	}

	const agg::trans_affine &transform;
	int64_t left, width;
	bool stepped = false;
	agg::dda2_line_interpolator x_line, y_line;
	double point_x = 0, point_y = 0;
	int mapped_x = 0, mapped_y = 0;
};

} // namespace vx
