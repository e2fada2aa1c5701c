#pragma once

#include "engine/math/scalar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vx {

// Two-component value type: Vector2 (floats) for positions, sizes and texture coordinates,
// iVector2 (ints) for pixel positions. The integer form keeps every result an int.
template <typename T> struct tVector2 {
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

	// The integer form saturates at the int maximum instead of overflowing.
	T Len2() const {
		if constexpr (std::is_integral_v<T>)
			return T(std::min<uint64_t>(WideSquares(), std::numeric_limits<T>::max()));
		else
			return x * x + y * y;
	}
	T Len() const {
		if constexpr (std::is_integral_v<T>)
			return T(std::min<int64_t>(WideLen(), std::numeric_limits<T>::max()));
		else
			return math::Sqrt(Len2());
	}
	T Dist2(const tVector2 &b) const { return (b - *this).Len2(); }
	T Dist(const tVector2 &b) const { return (b - *this).Len(); }
	T Dot(const tVector2 &b) const { return x * b.x + y * b.y; }

	// A zero vector stays unchanged. The integer form divides by the truncated length.
	void Normalize() {
		if constexpr (std::is_integral_v<T>) {
			const int64_t len = WideLen();
			if (len == 0)
				return;
			x = T(x / len);
			y = T(y / len);
		} else {
			const T len = Len();
			if (len == T(0))
				return;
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

private:
	// The integer length, truncated: the squares are summed in 64 bits (an int squared overflows an
	// int from 46341 on) and the root taken in double is corrected to the exact integer root.
	uint64_t WideSquares() const { return uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y); }
	int64_t WideLen() const {
		const uint64_t squares = WideSquares();
		uint64_t root = uint64_t(std::sqrt(double(squares)));
		while (root * root > squares)
			--root;
		while ((root + 1) * (root + 1) <= squares)
			++root;
		return int64_t(root);
	}
};

using Vector2 = tVector2<float>;
using iVector2 = tVector2<int>;

} // namespace vx
