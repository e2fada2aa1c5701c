#pragma once

#include <cstdint>
#include <type_traits>

namespace vx {

// A 2-D area from the start corner (sx, sy) to the end corner (ex, ey). Nothing keeps the start
// below the end: callers that need an ordered rectangle build one.
template <typename T> struct Rect {
	Rect() : sx(0), sy(0), ex(0), ey(0) {}
	// An empty rectangle at a point.
	Rect(T x, T y) : sx(x), sy(y), ex(x), ey(y) {}
	Rect(T sx_, T sy_, T ex_, T ey_) : sx(sx_), sy(sy_), ex(ex_), ey(ey_) {}

	void Set(T sx_, T sy_, T ex_, T ey_) {
		sx = sx_;
		sy = sy_;
		ex = ex_;
		ey = ey_;
	}
	void Set(T x = 0, T y = 0) { Set(x, y, x, y); }

	static Rect FromWidthHeight(T x, T y, T w, T h) { return {x, y, x + w, y + h}; }

	T GetWidth() const { return ex - sx; }
	T GetHeight() const { return ey - sy; }
	// The start corner stays where it is.
	void SetWidth(T w) { ex = sx + w; }
	void SetHeight(T h) { ey = sy + h; }

	Rect Offset(T dx, T dy) const { return {sx + dx, sy + dy, ex + dx, ey + dy}; }
	Rect Grow(T k) const { return {sx - k, sy - k, ex + k, ey + k}; }
	Rect Cropped(T left, T top, T right, T bottom) const { return {sx + left, sy + top, ex - right, ey - bottom}; }

	// Strict: a point on the border is outside.
	bool Inside(T x, T y) const { return sx < x && x < ex && sy < y && y < ey; }
	// Compares sizes only; the positions do not matter.
	bool FitsInside(const Rect &b) const { return GetWidth() <= b.GetWidth() && GetHeight() <= b.GetHeight(); }
	// Touching rectangles intersect.
	bool Intersects(const Rect &b) const { return !(b.sx > ex || b.sy > ey || b.ex < sx || b.ey < sy); }

	// The common area of overlapping rectangles. On an axis where they do not overlap the result
	// spans the gap between them, so callers that need to know test Intersects first.
	Rect Intersection(const Rect &b) const {
		const T a0 = sx > b.sx ? sx : b.sx, b0 = sy > b.sy ? sy : b.sy;
		const T a1 = ex < b.ex ? ex : b.ex, b1 = ey < b.ey ? ey : b.ey;
		return {a0 < a1 ? a0 : a1, b0 < b1 ? b0 : b1, a0 < a1 ? a1 : a0, b0 < b1 ? b1 : b0};
	}

	Rect operator*(T k) const { return {sx * k, sy * k, ex * k, ey * k}; }
	// Float rectangles multiply by the reciprocal; integer rectangles divide each value (k != 0).
	Rect operator/(T k) const {
		if constexpr (std::is_floating_point_v<T>) {
			const T i = T(1) / k;
			return {sx * i, sy * i, ex * i, ey * i};
		} else {
			return {sx / k, sy / k, ex / k, ey / k};
		}
	}

	T sx, sy, ex, ey;
};

using fRect = Rect<float>;
using iRect = Rect<int32_t>;

} // namespace vx
