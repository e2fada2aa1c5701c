/*
 * Converts rotations between quaternions, matrices, Euler angles and axis-angle form, and
 * interpolates them. Euler extraction and LookAt go through Matrix3, so they follow its
 * conventions. FromEuler and FromAxisAngle normalise their result; FromMatrix3 and Slerp do not.
 */
#include "engine/math/quaternion.h"

#include "engine/math/scalar.h"

#include <cmath>

namespace vx {

float Quaternion::Distance(const Quaternion &b) const {
	const Quaternion d = *this - b;
	return math::Sqrt(d.Dot(d));
}

Quaternion Quaternion::Normalized() const {
	const float len = math::Sqrt(Dot(*this));
	if (!(len > 0.f))
		return Quaternion(); // a zero or non-numeric quaternion has no direction: identity
	return *this * (1.f / len);
}

Quaternion Quaternion::Inversed() const {
	const float n = Dot(*this);
	if (!(n > 0.f))
		return *this;
	return {-x / n, -y / n, -z / n, w / n};
}

Matrix3 Quaternion::ToMatrix3() const {
	const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
	// Dividing by the squared norm cancels the quaternion's length, so the length must not be
	// zero.
	const float s = 1.f / (xx + yy + zz + ww);
	Matrix3 m;
	m.e[0] = (xx - yy - zz + ww) * s;
	m.e[4] = (yy - xx - zz + ww) * s;
	m.e[8] = (zz - xx - yy + ww) * s;
	m.e[1] = 2.f * (x * y - z * w) * s;
	m.e[3] = 2.f * (x * y + z * w) * s;
	m.e[2] = 2.f * (x * z + y * w) * s;
	m.e[6] = 2.f * (x * z - y * w) * s;
	m.e[5] = 2.f * (y * z - x * w) * s;
	m.e[7] = 2.f * (y * z + x * w) * s;
	return m;
}

Vector3 Quaternion::ToEuler(math::RotationOrder order) const { return ToMatrix3().ToEuler(order); }

Quaternion Quaternion::FromEuler(float x, float y, float z, math::RotationOrder order) {
	const Quaternion qx = Quaternion(math::Sin(x / 2.f), 0, 0, math::Cos(x / 2.f)).Normalized();
	const Quaternion qy = Quaternion(0, math::Sin(y / 2.f), 0, math::Cos(y / 2.f)).Normalized();
	const Quaternion qz = Quaternion(0, 0, math::Sin(z / 2.f), math::Cos(z / 2.f)).Normalized();
	Quaternion q;
	// The rightmost factor turns first. RotationOrderXY ignores z, and values without a case of
	// their own use y·x·z.
	switch (order) {
	case math::RotationOrderZYX: q = qz * qy * qx; break;
	case math::RotationOrderYZX: q = qy * qz * qx; break;
	case math::RotationOrderZXY: q = qz * qx * qy; break;
	case math::RotationOrderXZY: q = qx * qz * qy; break;
	case math::RotationOrderXYZ: q = qx * qy * qz; break;
	case math::RotationOrderXY: q = qx * qy; break;
	default: q = qy * qx * qz; break;
	}
	return q.Normalized();
}

Quaternion Quaternion::FromMatrix3(const Matrix3 &m) {
	const float *e = m.e;
	const float trace = e[0] + e[4] + e[8];
	// For a rotation matrix the trace is 4w² - 1, so a positive trace means d > 1 and a
	// well-conditioned division.
	if (trace > 0.f) {
		const float d = math::Sqrt(trace + 1.f);
		const float k = 0.5f / d;
		return {(e[7] - e[5]) * k, (e[2] - e[6]) * k, (e[3] - e[1]) * k, d / 2.f};
	}
	// Otherwise w may be near zero, so the component with the largest diagonal element is solved
	// first to keep the divisor s large. A half turn about Y has diagonal (-1, 1, -1): i = 1, s =
	// 2, and the result is (0, 1, 0, 0).
	int i = e[0] < e[4] ? 1 : 0;
	if (e[8] > e[4 * i])
		i = 2;
	const int next[3] = {1, 2, 0};
	const int j = next[i], k = next[j];
	auto at = [e](int r, int c) { return e[3 * r + c]; };
	const float s = math::Sqrt(at(i, i) - at(j, j) - at(k, k) + 1.f);
	const float f = 0.5f / s;
	float q[3];
	q[i] = s / 2.f;
	q[j] = (at(i, j) + at(j, i)) * f;
	q[k] = (at(i, k) + at(k, i)) * f;
	return {q[0], q[1], q[2], (at(k, j) - at(j, k)) * f};
}

Quaternion Quaternion::FromAxisAngle(float angle, const Vector3 &axis) {
	const float s = math::Sin(angle / 2.f);
	return Quaternion(axis.x * s, axis.y * s, axis.z * s, math::Cos(angle / 2.f)).Normalized();
}

Quaternion Quaternion::LookAt(const Vector3 &direction) { return FromMatrix3(Matrix3::LookAt(direction)); }

Quaternion Quaternion::Slerp(float t, const Quaternion &a, const Quaternion &b) {
	const float d = a.Dot(b);
	const float m = std::fabs(d);
	float wa, wb;
	// Nearly parallel inputs make sin(theta) approach 0, so the weights fall back to a plain lerp.
	if (1.f - m >= 0.000001f) {
		const float theta = math::ACos(m);
		const float s = math::Sin(theta);
		wa = math::Sin((1.f - t) * theta) / s;
		wb = math::Sin(t * theta) / s;
	} else {
		wa = 1.f - t;
		wb = t;
	}
	// q and -q are the same rotation; theta came from |d|, so b is negated to match the shorter
	// arc.
	if (d < 0.f)
		wb = -wb;
	return a * wa + b * wb;
}

} // namespace vx
