#pragma once

#include "engine/math/scalar.h"

#include <type_traits>

namespace vx {

// Two-component value type: Vector2 (floats) for positions, sizes and texture coordinates,
// iVector2 (ints) for pixel positions. The integer form keeps every result an int.
template <typename T>
struct tVector2 {
	T x, y;

	constexpr tVector2() : x(0), y(0) {}
	constexpr tVector2(T x_, T y_) : x(x_), y(y_) {}

	void Set(T x_, T y_) {
		x = x_;
		y = y_;
	}

	tVector2 operator+(const tVector2 &v) const { return {x + v.x, y + v.y}; }
	tVector2 operator-(const tVector2 &v) const { return {x - v.x, y - v.y}; }
	tVector2 operator*(const tVector2 &v) const { return {x * v.x, y * v.y}; }
	tVector2 operator/(const tVector2 &v) const { return {x / v.x, y / v.y}; }
	tVector2 operator+(T k) const { return {x + k, y + k}; }
	tVector2 operator-(T k) const { return {x - k, y - k}; }
	tVector2 operator*(T k) const { return {x * k, y * k}; }
	tVector2 operator/(T k) const {
		if constexpr (std::is_integral_v<T>) {
			return {x / k, y / k};
		} else {
			const T i = T(1) / k;
			return {x * i, y * i};
		}
	}

	bool operator==(const tVector2 &v) const {
		if constexpr (std::is_integral_v<T>)
			return x == v.x && y == v.y;
		else
			return math::detail::Matches(x, v.x) && math::detail::Matches(y, v.y);
	}

	T Len2() const { return x * x + y * y; }
	T Len() const {
		if constexpr (std::is_integral_v<T>)
			return math::detail::TruncateToInt(math::Sqrt(float(Len2())));
		else
			return math::Sqrt(Len2());
	}
	T Dist2(const tVector2 &b) const { return (b - *this).Len2(); }
	T Dist(const tVector2 &b) const { return (b - *this).Len(); }
	T Dot(const tVector2 &b) const { return x * b.x + y * b.y; }

	// A zero vector stays unchanged. The integer form divides by the truncated length.
	void Normalize() {
		const T len = Len();
		if (len == T(0))
			return;
		if constexpr (std::is_integral_v<T>) {
			x /= len;
			y /= len;
		} else {
			const T i = T(1) / len;
			x *= i;
			y *= i;
		}
	}
	tVector2 Normalized() const {
		tVector2 v(*this);
		v.Normalize();
		return v;
	}
	tVector2 Reversed() const { return {-x, -y}; }
};

using Vector2 = tVector2<float>;
using iVector2 = tVector2<int>;

} // namespace vx
