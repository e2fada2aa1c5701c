#pragma once

#include "engine/foundation/array.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace vx {

struct Color;

// Four floats; default (0, 0, 0, 1), a homogeneous point at the origin.
// Equality looks at x, y and z only.
struct Vector4 {
	float x, y, z, w;

	static const Vector4 Zero, One;

	constexpr Vector4() : x(0), y(0), z(0), w(1) {}
	constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
	constexpr explicit Vector4(const Vector2 &v) : x(v.x), y(v.y), z(1), w(1) {}
	constexpr explicit Vector4(const iVector2 &v) : x(float(v.x)), y(float(v.y)), z(1), w(1) {}
	constexpr explicit Vector4(const Vector3 &v) : x(v.x), y(v.y), z(v.z), w(1) {}
	explicit Vector4(const Color &c);
	explicit Vector4(const float *v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

	// There is no w parameter: w is always set to 1.
	void Set(float x_ = 0, float y_ = 0, float z_ = 0) {
		x = x_;
		y = y_;
		z = z_;
		w = 1;
	}
	// Takes the values only from an array of exactly four floats; otherwise unchanged.
	void Set(const array<float> &a) {
		if (a.count() == 4)
			*this = Vector4(a[0], a[1], a[2], a[3]);
	}

	Vector4 operator+(const Vector4 &v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
	Vector4 operator-(const Vector4 &v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
	Vector4 operator*(const Vector4 &v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
	Vector4 operator/(const Vector4 &v) const { return {x / v.x, y / v.y, z / v.z, w / v.w}; }
	Vector4 operator+(float k) const { return {x + k, y + k, z + k, w + k}; }
	Vector4 operator-(float k) const { return {x - k, y - k, z - k, w - k}; }
	Vector4 operator*(float k) const { return {x * k, y * k, z * k, w * k}; }
	Vector4 operator/(float k) const {
		const float i = 1.f / k;
		return {x * i, y * i, z * i, w * i};
	}
	bool operator==(const Vector4 &v) const {
		return math::detail::Matches(x, v.x) && math::detail::Matches(y, v.y) && math::detail::Matches(z, v.z);
	}

	Vector4 Abs() const { return {std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(w)}; }
};

inline constexpr Vector4 Vector4::Zero{0, 0, 0, 0};
inline constexpr Vector4 Vector4::One{1, 1, 1, 1};

static_assert(sizeof(Vector4) == 4 * sizeof(float));

} // namespace vx
