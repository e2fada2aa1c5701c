/*
 * Builds, grows, tests and transforms axis-aligned boxes held as a lower and an upper corner. The
 * code relies on mn <= mx but does not check or restore it. Overlap tests go axis by axis through
 * two local helpers, while Transformed works on matrix elements directly instead of visiting
 * corners.
 */
#include "engine/math/min_max.h"

#include "engine/math/matrix4.h"

namespace vx {

namespace {

// Any value other than AxisX and AxisY selects z, so AxisNone must be handled before coming here,
// as TestOverlap does.
float Component(const Vector3 &v, math::Axis a) { return a == math::AxisX ? v.x : (a == math::AxisY ? v.y : v.z); }

// mn[k] <= b.mx[k] and mx[k] >= b.mn[k] on axis k.
bool OverlapOn(const MinMax &a, const MinMax &b, math::Axis k) {
	return Component(a.mx, k) >= Component(b.mn, k) && Component(a.mn, k) <= Component(b.mx, k);
}

} // namespace

void MinMax::SetFromPositionSize(const Vector3 &position, const Vector3 &size) {
	// A negative size component would leave mn above mx on that axis.
	const Vector3 half = size * 0.5f;
	mn = position - half;
	mx = position + half;
}

float MinMax::GetMin(math::Axis a) const { return Component(mn, a); }
float MinMax::GetMax(math::Axis a) const { return Component(mx, a); }

void MinMax::Grow(const Vector3 &p) {
	mn = Vector3::Minimum(mn, p);
	mx = Vector3::Maximum(mx, p);
}

void MinMax::Grow(const MinMax &b) {
	mn = Vector3::Minimum(mn, b.mn);
	mx = Vector3::Maximum(mx, b.mx);
}

bool MinMax::IsInside(const Vector3 &p) const {
	return mn.x <= p.x && p.x <= mx.x && mn.y <= p.y && p.y <= mx.y && mn.z <= p.z && p.z <= mx.z;
}

bool MinMax::TestOverlap(const MinMax &b, math::Axis a) const {
	if (a != math::AxisNone)
		return OverlapOn(*this, b, a);
	return OverlapOn(*this, b, math::AxisX) && OverlapOn(*this, b, math::AxisY) && OverlapOn(*this, b, math::AxisZ);
}

MinMax MinMax::Transformed(const Matrix4 &m) const {
	// Per output axis, each input axis adds the smaller and the larger of its two products.
	const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
	float out_lo[3], out_hi[3];
	for (int i = 0; i < 3; ++i) {
		// Both bounds start from the translation, which shifts the box without widening it.
		out_lo[i] = out_hi[i] = m.e[4 * i + 3];
		for (int j = 0; j < 3; ++j) {
			const float c = m.e[4 * i + j];
			const float p = c * lo[j], q = c * hi[j];
			// A negative coefficient swaps the ends: with c = -2 and an input range 1..3 the
			// products are -2 and -6, so the low bound takes -6 and the high bound -2.
			out_lo[i] += p < q ? p : q;
			out_hi[i] += p < q ? q : p;
		}
	}
	return {{out_lo[0], out_lo[1], out_lo[2]}, {out_hi[0], out_hi[1], out_hi[2]}};
}

void MinMax::GetCorners(Vector3 corners[8]) const {
	corners[0] = {mn.x, mn.y, mn.z};
	corners[1] = {mx.x, mn.y, mn.z};
	corners[2] = {mx.x, mx.y, mn.z};
	corners[3] = {mn.x, mx.y, mn.z};
	corners[4] = {mn.x, mn.y, mx.z};
	corners[5] = {mx.x, mn.y, mx.z};
	corners[6] = {mx.x, mx.y, mx.z};
	corners[7] = {mn.x, mx.y, mx.z};
}

} // namespace vx
