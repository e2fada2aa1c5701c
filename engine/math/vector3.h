#pragma once

#include "engine/foundation/array.h"
#include "engine/math/scalar.h"
#include "engine/math/vector2.h"

#include <cstdint>

namespace vx {

struct Vector4;
struct Color;
struct Matrix4;

// Position, direction, scale or Euler triple. Exactly three floats: arrays of Vector3 are
// packed with a stride of three floats. World space: X right, Y up, Z forward (left-handed).
struct Vector3 {
	float x, y, z;

	static const Vector3 Zero, One, Left, Right, Up, Down, Front, Back;

	constexpr Vector3() : x(0), y(0), z(0) {}
	constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
	// Two-component sources become homogeneous points (z = 1), ready for a Matrix3 transform.
	constexpr explicit Vector3(const Vector2 &v) : x(v.x), y(v.y), z(1) {}
	constexpr explicit Vector3(const iVector2 &v) : x(float(v.x)), y(float(v.y)), z(1) {}
	explicit Vector3(const Vector4 &v); // w dropped
	explicit Vector3(const Color &c);   // alpha dropped
	explicit Vector3(const float *v) : x(v[0]), y(v[1]), z(v[2]) {}

	void Set(float x_ = 0, float y_ = 0, float z_ = 0) {
		x = x_;
		y = y_;
		z = z_;
	}
	void Set(const Vector3 &v) { *this = v; }
	// Takes the values only from an array of exactly three floats; otherwise unchanged.
	void Set(const array<float> &a) {
		if (a.count() == 3)
			Set(a[0], a[1], a[2]);
	}

	Vector3 operator+(const Vector3 &v) const { return {x + v.x, y + v.y, z + v.z}; }
	Vector3 operator-(const Vector3 &v) const { return {x - v.x, y - v.y, z - v.z}; }
	Vector3 operator*(const Vector3 &v) const { return {x * v.x, y * v.y, z * v.z}; }
	Vector3 operator/(const Vector3 &v) const { return {x / v.x, y / v.y, z / v.z}; }
	Vector3 operator+(float k) const { return {x + k, y + k, z + k}; }
	Vector3 operator-(float k) const { return {x - k, y - k, z - k}; }
	Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
	Vector3 operator/(float k) const {
		const float i = 1.f / k;
		return {x * i, y * i, z * i};
	}
	bool operator==(const Vector3 &v) const {
		return math::detail::Matches(x, v.x) && math::detail::Matches(y, v.y) && math::detail::Matches(z, v.z);
	}

	float Len2() const { return x * x + y * y + z * z; }
	float Len() const { return math::Sqrt(Len2()); }
	float Dist2(const Vector3 &b) const { return (b - *this).Len2(); }
	float Dist(const Vector3 &b) const { return math::Sqrt(Dist2(b)); }
	float Dot(const Vector3 &b) const { return x * b.x + y * b.y + z * b.z; }
	Vector3 Cross(const Vector3 &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }

	// A zero vector stays zero.
	void Normalize() {
		const float len = Len();
		if (len != 0.f) {
			const float i = 1.f / len;
			x *= i;
			y *= i;
			z *= i;
		}
	}
	Vector3 Normalized() const {
		Vector3 v(*this);
		v.Normalize();
		return v;
	}

	void Reverse() { *this = Reversed(); }
	Vector3 Reversed() const { return {-x, -y, -z}; }

	// Each component c becomes 1/c; a zero component stays 0.
	void Inverse() {
		x = x == 0.f ? 0.f : 1.f / x;
		y = y == 0.f ? 0.f : 1.f / y;
		z = z == 0.f ? 0.f : 1.f / z;
	}
	// No zero test: a zero component gives an infinity.
	Vector3 Inversed() const { return {1.f / x, 1.f / y, 1.f / z}; }

	Vector3 Abs() const { return {std::fabs(x), std::fabs(y), std::fabs(z)}; }
	// -1 below 0, else +1 (both zeros give +1).
	Vector3 Sign() const { return {x < 0.f ? -1.f : 1.f, y < 0.f ? -1.f : 1.f, z < 0.f ? -1.f : 1.f}; }
	Vector3 Ceil() const { return {math::Ceil(x), math::Ceil(y), math::Ceil(z)}; }
	Vector3 Floor() const { return {math::Floor(x), math::Floor(y), math::Floor(z)}; }

	Vector3 Clamped(float min, float max) const { return {Clamp(x, min, max), Clamp(y, min, max), Clamp(z, min, max)}; }
	Vector3 Clamped(const Vector3 &min, const Vector3 &max) const {
		return {Clamp(x, min.x, max.x), Clamp(y, min.y, max.y), Clamp(z, min.z, max.z)};
	}
	// Length brought into [min, max]; a non-zero vector shorter than min is stretched to min.
	Vector3 ClampedMagnitude(float min, float max) const;

	// -this when this points along d (dot >= 0), else this.
	Vector3 FaceForward(const Vector3 &d) const { return Dot(d) >= 0.f ? Reversed() : *this; }
	Vector3 Reflected(const Vector3 &n) const { return *this - n * (2.f * n.Dot(*this)); }
	Vector3 Refracted(const Vector3 &n, float k_in = 1, float k_out = 1) const {
		const float r = k_in / k_out;
		return *this * r + n * (r - 1.f);
	}

	static Vector3 Maximum(const Vector3 &a, const Vector3 &b) {
		return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
	}
	static Vector3 Minimum(const Vector3 &a, const Vector3 &b) {
		return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
	}

	// Components drawn from the process-wide generator in the order z, y, x.
	static Vector3 Random(float a = -1, float b = 1);
	static Vector3 Random(const Vector3 &min, const Vector3 &max);

	// Replaces the vector by the affine transform of m (see the Vector3 * Matrix4 operator).
	void Transform(const Matrix4 &m);

private:
	static float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
};

inline constexpr Vector3 Vector3::Zero{0, 0, 0};
inline constexpr Vector3 Vector3::One{1, 1, 1};
inline constexpr Vector3 Vector3::Left{-1, 0, 0};
inline constexpr Vector3 Vector3::Right{1, 0, 0};
inline constexpr Vector3 Vector3::Up{0, 1, 0};
inline constexpr Vector3 Vector3::Down{0, -1, 0};
inline constexpr Vector3 Vector3::Front{0, 0, 1};
inline constexpr Vector3 Vector3::Back{0, 0, -1};

static_assert(sizeof(Vector3) == 3 * sizeof(float));

} // namespace vx
