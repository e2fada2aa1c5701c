/*
 * Answers nearest-point, intersection and barycentric queries in closed form, each function
 * standing on its own. Those that return bool check their denominator or the term under the root
 * before they write an output.
 */
#include "engine/math/geometric_queries.h"

#include "engine/math/scalar.h"

#include <cmath>

namespace vx::geometric {

float LineClosestPoint(const Vector3 &a, const Vector3 &b, const Vector3 &p, Vector3 *closest) {
	const Vector3 d = b - a;
	// Dividing by the squared length makes t a fraction of a to b: for a = (0, 0, 0), b = (4, 0,
	// 0) and p = (1, 3, 0) it is 4 / 16 = 0.25.
	const float t = d.Dot(p - a) / d.Dot(d);
	if (closest)
		*closest = a + d * t;
	return t;
}

float SegmentClosestPoint(const Vector3 &a, const Vector3 &b, const Vector3 &p, Vector3 *closest) {
	const Vector3 d = b - a;
	float t = d.Dot(p - a) / d.Dot(d);
	// Written as a negation so that NaN from 0 / 0 also lands here; t < 0 would let it through.
	if (!(t >= 0.f)) // before a, or a zero-length segment
		t = 0.f;
	else if (t > 1.f)
		t = 1.f;
	if (closest)
		*closest = a + d * t;
	return t;
}

bool LineClosestPointToLine(const Vector3 &a0, const Vector3 &a1, const Vector3 &b0, const Vector3 &b1, float &s,
                            float &t) {
	const Vector3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
	const float A = d1.Dot(d1), B = d1.Dot(d2), C = d2.Dot(d2), D = d1.Dot(r), E = d2.Dot(r);
	const float den = A * C - B * B;
	if (std::fabs(den) < 0.00000001f)
		return false;
	// Setting both derivatives of the squared distance to zero gives A·s - B·t = -D and B·s - C·t
	// = -E, solved here by determinants.
	s = (B * E - C * D) / den;
	t = (A * E - B * D) / den;
	return true;
}

bool LineIntersectPlane(const Vector3 &origin, const Vector3 &direction, const Vector3 &normal, const Vector3 &point,
                        float &t) {
	const float k = direction.Dot(normal);
	if (-0.000001f <= k && k <= 0.000001f)
		return false;
	// The normal's length appears above and below the fraction and cancels.
	t = (normal.Dot(point) - normal.Dot(origin)) / k;
	return true;
}

bool LineIntersectSphere(const Vector3 &origin, const Vector3 &direction, const Vector3 &center, float radius,
                         float &t0, float &t1) {
	const Vector3 m = center - origin;
	const float b = m.Dot(direction);
	// b is where the line passes closest to the centre, and q is the squared radius less the
	// squared distance there. Radius 3 with the centre 5 ahead on the line gives q = 9 and hits at
	// 2 and 8.
	const float q = radius * radius - (m.Dot(m) - b * b);
	if (!(q >= 0.f))
		return false;
	const float root = math::Sqrt(q);
	t0 = b - root;
	t1 = b + root;
	return true;
}

void Barycentric(const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &p, float &u, float &v, float &w) {
	// Work in the coordinate plane onto which the triangle projects largest.
	const Vector3 n = (b - a).Cross(c - a);
	const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
	float U, V, k;
	if (nx >= ny && nx >= nz) { // drop x
		k = 1.f / n.x;
		U = (b.z - c.z) * (p.y - b.y) - (b.y - c.y) * (p.z - b.z);
		V = (c.z - a.z) * (p.y - c.y) - (c.y - a.y) * (p.z - c.z);
	} else if (ny >= nz) { // drop y
		k = -1.f / n.y;
		U = (b.z - c.z) * (p.x - b.x) - (b.x - c.x) * (p.z - b.z);
		V = (c.z - a.z) * (p.x - c.x) - (c.x - a.x) * (p.z - c.z);
	} else { // drop z
		k = 1.f / n.z;
		U = (b.y - c.y) * (p.x - b.x) - (b.x - c.x) * (p.y - b.y);
		V = (c.y - a.y) * (p.x - c.x) - (c.x - a.x) * (p.y - c.y);
	}
	// U and V are signed doubled areas of projected sub-triangles, and k divides by that of the
	// whole; dropping y reverses the orientation, hence the minus in its k.
	u = k * U;
	v = k * V;
	w = 1.f - u - v;
}

} // namespace vx::geometric
