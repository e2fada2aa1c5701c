/*
 * Builds the six outward planes of a view volume, from a Frustum or from a projection matrix, and
 * classifies points, spheres and boxes against them. The classifiers walk the planes one by one,
 * return Outside as soon as one plane has the whole shape beyond it, and otherwise remember
 * whether some plane was crossed. They treat the planes alike, so the builders may differ in which
 * of top and bottom comes first.
 */
#include "engine/math/frustum_planes.h"

#include "engine/math/scalar.h"

namespace vx {

namespace {

float SignedDistance(const Vector4 &plane, const Vector3 &p) {
	return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The plane -s / |s.xyz| of a clip condition s·(x, y, z, 1) >= 0.
Vector4 PlaneOutOf(const Vector4 &s) {
	const float len = math::Sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
	// Dividing w by the same length turns it into a true distance, so results compare directly
	// with radii and margins.
	return {-s.x / len, -s.y / len, -s.z / len, -s.w / len};
}

} // namespace

FrustumPlanes BuildFrustumPlanes(const Frustum &f) {
	FrustumPlanes out;
	Vector4 *p = out.plane;
	const Matrix4 *world = &f.world;
	if (f.type == Frustum::Orthographic) {
		const float hx = f.fov * f.aspect.x / 2, hy = f.fov * f.aspect.y / 2;
		MakePlane(p[0], {0, hy, 0}, {0, 1, 0}, world);
		MakePlane(p[1], {0, -hy, 0}, {0, -1, 0}, world);
		MakePlane(p[2], {-hx, 0, 0}, {-1, 0, 0}, world);
		MakePlane(p[3], {hx, 0, 0}, {1, 0, 0}, world);
	} else if (f.type == Frustum::Perspective) {
		// The side planes pass through the camera, tilted by the half angles.
		const float t = math::Tan(f.fov / 2);
		const float ah = math::ATan(t * f.aspect.x), av = math::ATan(t * f.aspect.y);
		const float ch = math::Cos(ah), sh = math::Sin(ah), cv = math::Cos(av), sv = math::Sin(av);
		const Vector3 eye;
		// Each normal is perpendicular to the edge direction of its side: the top edge runs along
		// (0, sv, cv), and its dot product with (0, cv, -sv) is 0.
		MakePlane(p[0], eye, {0, cv, -sv}, world);
		MakePlane(p[1], eye, {0, -cv, -sv}, world);
		MakePlane(p[2], eye, {-ch, 0, -sh}, world);
		MakePlane(p[3], eye, {ch, 0, -sh}, world);
	} else {
		return out;
	}
	MakePlane(p[4], {0, 0, f.znear}, {0, 0, -1}, world);
	MakePlane(p[5], {0, 0, f.zfar}, {0, 0, 1}, world);
	return out;
}

FrustumPlanes BuildFrustumPlanesFromMatrix(const Matrix44 &m) {
	// Rows dotted with (x, y, z, 1) give clip x, y, depth and w, so a limit such as y <= w becomes
	// a linear condition on the point, here r3 - r1.
	const Vector4 r0(m.e[0], m.e[1], m.e[2], m.e[3]), r1(m.e[4], m.e[5], m.e[6], m.e[7]);
	const Vector4 r2(m.e[8], m.e[9], m.e[10], m.e[11]), r3(m.e[12], m.e[13], m.e[14], m.e[15]);
	FrustumPlanes out;
	out.plane[0] = PlaneOutOf(r3 + r1); // bottom: y >= -w
	out.plane[1] = PlaneOutOf(r3 - r1); // top: y <= w
	out.plane[2] = PlaneOutOf(r3 + r0); // left: x >= -w
	out.plane[3] = PlaneOutOf(r3 - r0); // right: x <= w
	out.plane[4] = PlaneOutOf(r2);      // near: depth >= 0
	out.plane[5] = PlaneOutOf(r3 - r2); // far: depth <= w
	return out;
}

ClassifyResult ClassifyPoint(const FrustumPlanes &planes, uint32_t count, const Vector3 *points, float distance) {
	ClassifyResult result = Inside;
	for (const Vector4 &plane : planes.plane) {
		uint32_t beyond = 0, i = 0;
		for (; i + 4 <= count; i += 4)
			beyond += uint32_t(SignedDistance(plane, points[i]) > distance) +
			          uint32_t(SignedDistance(plane, points[i + 1]) > distance) +
			          uint32_t(SignedDistance(plane, points[i + 2]) > distance) +
			          uint32_t(SignedDistance(plane, points[i + 3]) > distance);
		for (; i < count; ++i)
			beyond += uint32_t(SignedDistance(plane, points[i]) > distance);
		if (beyond > 0)
			result = Clipped;
		// With no points both numbers are 0, so the first plane already returns Outside. Points
		// that lie beyond different planes, with no plane having all of them beyond it, end up
		// Clipped.
		if (beyond == count)
			return Outside;
	}
	return result;
}

ClassifyResult ClassifySphere(const FrustumPlanes &planes, const Vector3 &center, float radius) {
	ClassifyResult result = Inside;
	for (const Vector4 &plane : planes.plane) {
		const float s = SignedDistance(plane, center);
		// For radius 2, a distance of 3 is Outside, 1 is Clipped, and -3 leaves the result as it
		// was.
		if (s > radius)
			return Outside;
		if (s > -radius)
			result = Clipped;
	}
	return result;
}

ClassifyResult ClassifyMinMax(const FrustumPlanes &planes, const MinMax &box) {
	const Vector3 sum = box.mn + box.mx, size = box.mx - box.mn;
	ClassifyResult result = Inside;
	for (const Vector4 &plane : planes.plane) {
		// Twice the centre's distance and twice the box's half extent along the normal.
		const float o = plane.x * sum.x + plane.y * sum.y + plane.z * sum.z;
		const float l = std::fabs(plane.x) * size.x + std::fabs(plane.y) * size.y + std::fabs(plane.z) * size.z;
		// The comparisons stay in doubled units, which saves halving sum and size. For the plane x
		// <= 5, d2 is 10: a box from x 4 to 6 has o = 10 and l = 2 and is Clipped, one from 6 to 8
		// has o - l = 12 and is Outside.
		const float d2 = -2 * plane.w;
		if (d2 < o - l)
			return Outside;
		if (d2 < o + l)
			result = Clipped;
	}
	return result;
}

} // namespace vx
