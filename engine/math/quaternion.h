#pragma once

#include "engine/math/matrix3.h"
#include "engine/math/rotation_order.h"
#include "engine/math/vector3.h"

namespace vx {

// Rotation as (axis·sin(θ/2), cos(θ/2)); w is the scalar part. Not kept normalised: the
// conversions to matrices divide by the squared norm, so any non-zero multiple gives the same
// rotation. There is no equality operator.
struct Quaternion {
	float x, y, z, w;

	constexpr Quaternion(float x_ = 0, float y_ = 0, float z_ = 0, float w_ = 1) : x(x_), y(y_), z(z_), w(w_) {}

	void Set(float x_ = 0, float y_ = 0, float z_ = 0, float w_ = 1) { *this = Quaternion(x_, y_, z_, w_); }

	// Hamilton product this·b: b's rotation applies first.
	Quaternion operator*(const Quaternion &b) const {
		return {x * b.w + w * b.x + y * b.z - z * b.y, y * b.w + w * b.y + z * b.x - x * b.z,
		        z * b.w + w * b.z + x * b.y - y * b.x, w * b.w - (x * b.x + y * b.y + z * b.z)};
	}
	Quaternion operator*(float k) const { return {x * k, y * k, z * k, w * k}; }
	Quaternion operator/(float k) const { return *this * (1.f / k); }
	Quaternion operator+(const Quaternion &b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
	Quaternion operator-(const Quaternion &b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
	Quaternion operator+(float k) const { return {x + k, y + k, z + k, w + k}; }
	Quaternion operator-(float k) const { return {x - k, y - k, z - k, w - k}; }

	float Dot(const Quaternion &b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
	float Distance(const Quaternion &b) const;
	// Unit length; a zero (or not-a-number) norm gives the identity.
	Quaternion Normalized() const;
	// Conjugate over the squared norm; a zero quaternion is returned unchanged.
	Quaternion Inversed() const;

	Matrix3 ToMatrix3() const;
	Vector3 ToEuler(math::RotationOrder order = math::RotationOrder_Default) const;

	static Quaternion FromEuler(float x, float y, float z, math::RotationOrder order = math::RotationOrder_Default);
	static Quaternion FromMatrix3(const Matrix3 &m);
	// The axis is not normalised first: a non-unit axis changes the angle.
	static Quaternion FromAxisAngle(float angle, const Vector3 &axis);
	static Quaternion LookAt(const Vector3 &direction);
	// Along the shorter arc; the result is not normalised.
	static Quaternion Slerp(float t, const Quaternion &a, const Quaternion &b);
};

} // namespace vx
