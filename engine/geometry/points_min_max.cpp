/*
 * Seeds the box with the first point, transformed if a matrix is given, and widens it by each
 * later one, so a single point gives a box of zero size.
 */
#include "engine/geometry/points_min_max.h"

namespace vx {

bool ComputePointsMinMax(uint32_t count, const Vector3 *points, MinMax *out, const Matrix4 *transform) {
	if (count == 0 || !points || !out)
		return false;
	auto point = [&](uint32_t i) { return transform ? points[i] * *transform : points[i]; };
	Vector3 first = point(0);
	MinMax box(first, first);
	for (uint32_t i = 1; i < count; ++i) {
		Vector3 p = point(i);
		box.mn = Vector3::Minimum(box.mn, p);
		box.mx = Vector3::Maximum(box.mx, p);
	}
	*out = box;
	return true;
}

} // namespace vx
