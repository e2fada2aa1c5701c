/*
 * Packs camera parameters into a Frustum and turns a Frustum back into eight world-space corners.
 * The two public makers share one helper and differ only in the type tag. Corners are laid out in
 * camera space first, the near rectangle and then the far one, and the stored matrix then moves
 * them to world space in one batch.
 */
#include "engine/math/frustum.h"

#include "engine/math/scalar.h"

namespace vx {

namespace {

Frustum MakeFrustum(int32_t type, float znear, float zfar, float fov, const Vector2 &aspect, const Matrix4 &world) {
	Frustum f;
	f.type = type;
	f.fov = fov;
	f.aspect = aspect;
	f.znear = znear;
	f.zfar = zfar;
	f.world = world;
	return f;
}

void WriteRectangle(Vector3 *out, float hx, float hy, float depth) {
	out[0] = {-hx, hy, depth};
	out[1] = {hx, hy, depth};
	out[2] = {hx, -hy, depth};
	out[3] = {-hx, -hy, depth};
}

} // namespace

Frustum MakePerspectiveFrustum(float znear, float zfar, float fov, const Vector2 &aspect, const Matrix4 &world) {
	return MakeFrustum(Frustum::Perspective, znear, zfar, fov, aspect, world);
}

Frustum MakeOrthographicFrustum(float znear, float zfar, float size, const Vector2 &aspect, const Matrix4 &world) {
	return MakeFrustum(Frustum::Orthographic, znear, zfar, size, aspect, world);
}

void GetFrustumCorners(const Frustum &f, Vector3 corners[8]) {
	Vector3 local[8];
	if (f.type == Frustum::Orthographic) {
		// With size 10 and aspect (2, 1) the half extents are 10 and 5 at both depths.
		const float hx = f.fov * f.aspect.x / 2, hy = f.fov * f.aspect.y / 2;
		WriteRectangle(local, hx, hy, f.znear);
		WriteRectangle(local + 4, hx, hy, f.zfar);
	} else if (f.type == Frustum::Perspective) {
		// Half extents grow with depth by the tangents of the two half angles.
		const float t = math::Tan(f.fov / 2);
		const float ax = math::ATan(t * f.aspect.x), ay = math::ATan(t * f.aspect.y);
		const float sx = math::Sin(ax), cx = math::Cos(ax), sy = math::Sin(ay), cy = math::Cos(ay);
		// sx / cx is the tangent of ax, which equals t * aspect.x.
		WriteRectangle(local, f.znear * sx / cx, f.znear * sy / cy, f.znear);
		WriteRectangle(local + 4, f.zfar * sx / cx, f.zfar * sy / cy, f.zfar);
	} else {
		return;
	}
	f.world.Transform(corners, local, 8);
}

} // namespace vx
