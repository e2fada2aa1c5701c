/*
 * Translates stored drawing settings into AGG's and builds ellipse and rounded-rectangle outlines
 * with a bounded number of vertices. The builders do not report bad arguments: they leave a NaN
 * vertex in the path, which IsFinite finds later. Whoever draws a path therefore has to ask
 * IsFinite first.
 */
#include "engine/picture/path_geometry.h"

#include "engine/picture/agg_colors.h"
#include <agg_ellipse.h>
#include <agg_rounded_rect.h>

#include <cmath>
#include <limits>

namespace vx::path_geometry {

// A mean radius of 10 gives da of about 0.3146 and so 20 steps; a radius of 0 gives da = π and 2
// steps, the same count as for NaN.
unsigned EllipseSteps(double rx, double ry) {
	const double ra = (std::fabs(rx) + std::fabs(ry)) / 2;
	if (std::isnan(ra))
		return 2;
	// Tested before the formula because at very large radii the quotient rounds to 1, da becomes 0
	// and the division has no finite result.
	if (ra > kMaxArcRadius)
		return kMaxEllipseSteps;
	const double da = std::acos(ra / (ra + 0.125)) * 2;
	const double steps = std::trunc(2 * agg::pi / da + 0.5);
	return steps < kMaxEllipseSteps ? unsigned(steps) : kMaxEllipseSteps;
}

double ApproximationScale(double radius, double limit) {
	radius = std::fabs(radius);
	return radius > limit ? limit / radius : 1.0;
}

agg::line_cap_e LineCap(Picture::PenCap cap) {
	static constexpr agg::line_cap_e kCaps[] = {agg::butt_cap, agg::square_cap, agg::round_cap};
	// The cast to unsigned makes negative values huge, so one comparison rejects both ends of the
	// range.
	return unsigned(cap) < std::size(kCaps) ? kCaps[cap] : agg::butt_cap;
}

agg::line_join_e LineJoin(Picture::LineJoin join) {
	static constexpr agg::line_join_e kJoins[] = {agg::miter_join, agg::miter_join_revert, agg::round_join,
	                                              agg::bevel_join, agg::miter_join_round};
	return unsigned(join) < std::size(kJoins) ? kJoins[join] : agg::miter_join;
}

agg::inner_join_e InnerJoin(Picture::InnerJoin join) {
	static constexpr agg::inner_join_e kJoins[] = {agg::inner_bevel, agg::inner_miter, agg::inner_jag,
	                                               agg::inner_round};
	return unsigned(join) < std::size(kJoins) ? kJoins[join] : agg::inner_miter;
}

bool IsFinite(const agg::path_storage &path) {
	const unsigned count = path.total_vertices();
	for (unsigned i = 0; i < count; ++i) {
		double x, y;
		// Commands that end or close a polygon carry no position, so only real vertices are
		// tested.
		if (agg::is_vertex(path.vertex(i, &x, &y)) && !(std::isfinite(x) && std::isfinite(y)))
			return false;
	}
	return true;
}

namespace {
void MarkNotFinite(agg::path_storage &path) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	path.move_to(nan, nan);
}
} // namespace

void AddEllipse(agg::path_storage &path, double x, double y, double rx, double ry) {
	if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(rx) && std::isfinite(ry)))
		return MarkNotFinite(path);
	agg::ellipse ellipse(x, y, rx, ry, EllipseSteps(rx, ry), false);
	path.concat_path(ellipse);
}

void AddRoundedRect(agg::path_storage &path, double x1, double y1, double x2, double y2, double radius) {
	if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) && std::isfinite(radius)))
		return MarkNotFinite(path);
	agg::rounded_rect shape(x1, y1, x2, y2, radius);
	// Has to precede concat_path, which generates the arcs; a radius of 2e8 gets scale 0.5.
	shape.approximation_scale(ApproximationScale(radius, kMaxArcRadius));
	path.concat_path(shape);
}

} // namespace vx::path_geometry
