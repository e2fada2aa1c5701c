#pragma once

#include "engine/math/axis.h"
#include "engine/math/vector3.h"

namespace vx {

struct Matrix4;

// Axis-aligned bounding box from mn to mx. Valid when mn <= mx on every axis; nothing enforces
// it. The default box is the point box at the origin, not an empty box, so a box grown from
// points starts from its first point (MinMax(p, p)).
struct MinMax {
	Vector3 mn, mx;

	MinMax() = default;
	MinMax(const Vector3 &mn_, const Vector3 &mx_) : mn(mn_), mx(mx_) {}

	void Set(const Vector3 &mn_, const Vector3 &mx_) {
		mn = mn_;
		mx = mx_;
	}
	void Reset() { mn = mx = Vector3(); }
	void SetFromPositionSize(const Vector3 &position, const Vector3 &size);

	Vector3 GetCenter() const { return (mn + mx) * 0.5f; }
	// The volume.
	float GetArea() const { return (mx.x - mn.x) * (mx.y - mn.y) * (mx.z - mn.z); }
	// a must be AxisX, AxisY or AxisZ.
	float GetMin(math::Axis a) const;
	float GetMax(math::Axis a) const;

	void Grow(const Vector3 &p);
	void Grow(const MinMax &b);

	// Bounds included.
	bool IsInside(const Vector3 &p) const;
	// Touching boxes overlap. AxisNone tests all three axes, any other axis that axis alone.
	bool TestOverlap(const MinMax &b, math::Axis a = math::AxisNone) const;

	// The exact box around the eight corners transformed by m.
	MinMax Transformed(const Matrix4 &m) const;

	// (mn.x, mn.y, mn.z), (mx.x, mn.y, mn.z), (mx.x, mx.y, mn.z), (mn.x, mx.y, mn.z), then the
	// same four at mx.z.
	void GetCorners(Vector3 corners[8]) const;

	bool operator==(const MinMax &b) const { return mn == b.mn && mx == b.mx; }
};

} // namespace vx
