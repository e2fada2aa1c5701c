#pragma once

#include <cstdint>

namespace vx {

// A plain 2-D position.
template <typename T> struct Point {
	Point() : x(0), y(0) {}
	Point(T x_, T y_) : x(x_), y(y_) {}

	void Set(T x_, T y_) {
		x = x_;
		y = y_;
	}

	T x, y;
};

using fPoint = Point<float>;
using iPoint = Point<int32_t>;

} // namespace vx
