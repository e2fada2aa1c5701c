/*
 * Fills projection matrices from a zeroed start and converts between field of view and zoom.
 */
#include "engine/math/projection.h"

#include "engine/math/scalar.h"

#include <cmath>

namespace vx {

namespace {

Matrix44 Zero() {
	Matrix44 m;
	for (float &v : m.e)
		v = 0.f;
	return m;
}

} // namespace

Matrix44 ComputePerspectiveProjectionMatrix(float znear, float zfar, float zoom, const Vector2 &aspect) {
	Matrix44 m = Zero();
	m.e[0] = zoom / aspect.x;
	m.e[5] = zoom / aspect.y;
	// With znear = 1 and zfar = 101 these are 1.01 and -1.01: depth is 0 at z = 1 and 101 / 101 =
	// 1 at z = 101.
	m.e[10] = zfar / (zfar - znear);
	m.e[11] = -(m.e[10] * znear);
	m.e[14] = 1.f;
	return m;
}

Matrix44 ComputeOrthographicProjectionMatrix(float znear, float zfar, float size, const Vector2 &aspect) {
	Matrix44 m = Zero();
	m.e[0] = (2.f / size) / aspect.x;
	m.e[5] = (2.f / size) / aspect.y;
	m.e[10] = 1.f / (zfar - znear);
	m.e[11] = -(m.e[10] * znear);
	m.e[15] = 1.f;
	return m;
}

float FovToZoomFactor(float fov) {
	const float lowest = 0.0017453294f, highest = 3.1398473f;
	// The negated test also sends NaN to the lower limit.
	if (!(fov >= lowest))
		fov = lowest;
	else if (fov > highest)
		fov = highest;
	return 1.f / math::Tan(fov / 2.f);
}

float ZoomFactorToFov(float zoom) { return 2.f * math::ATan(1.f / zoom); }

} // namespace vx
