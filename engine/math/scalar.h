#pragma once

// Scalar layer under every math type: single-precision wrappers, rounding,
// comparisons with an explicit tolerance, and the angle constants.

#include <cmath>
#include <cstdint>

namespace vx::math {

inline constexpr float Pi = 3.1415927f;
inline constexpr float HalfPi = 1.5707964f;
inline constexpr float TwoPi = 6.2831855f;

inline float Sqrt(float x) { return std::sqrt(x); }
inline float Sin(float x) { return std::sin(x); }
inline float Cos(float x) { return std::cos(x); }
inline float Tan(float x) { return std::tan(x); }
inline float ATan(float x) { return std::atan(x); }
inline float Pow(float x, float y) { return std::pow(x, y); }

// Arguments outside [-1, 1] (NaN included) are clamped so the result is always an angle.
inline float ASin(float x) { return std::asin(!(x >= -1.f) ? -1.f : (x > 1.f ? 1.f : x)); }
inline float ACos(float x) { return std::acos(!(x >= -1.f) ? -1.f : (x > 1.f ? 1.f : x)); }

// True ceiling and floor: whole numbers stay where they are.
inline float Ceil(float x) { return std::ceil(x); }
inline float Floor(float x) { return std::floor(x); }

// x minus its integer part; keeps the sign of x.
inline float Frac(float x) { return x - std::trunc(x); }

// Fractional part through the double-precision modf.
inline float Mod(float x) {
	double integer_part;
	return float(std::modf(double(x), &integer_part));
}

inline float Quantize(float x, float q) { return Floor(x / q) * q; }

// v mapped linearly from [a0, a1] to [b0, b1], then clamped to [b0, b1].
inline float RangeAdjust(float v, float a0, float a1, float b0, float b1) {
	const float t = (v - a0) / (a1 - a0) * (b1 - b0) + b0;
	if (b0 <= t)
		return b1 < t ? b1 : t;
	return b0;
}

// 1 when |a - b| < epsilon (strict), else 0.
inline float TestEqual(float a, float b, float epsilon = 0.000001f) { return std::fabs(a - b) < epsilon ? 1.f : 0.f; }

// -epsilon <= x <= epsilon (bounds included).
inline bool EqualZero(float x, float epsilon = 0.000001f) { return -epsilon <= x && x <= epsilon; }

inline bool IsFinite(float x) { return -3.4028235e38f <= x && x <= 3.4028235e38f; }

namespace detail {
// Exact float equality as the value types use it: equal unless one is less than or
// greater than the other (a NaN therefore matches anything).
inline bool Matches(float a, float b) { return !(a < b) && !(a > b); }

// Truncation toward zero; values outside the int range and NaN give the int minimum, as the
// processor's own conversion does, instead of undefined behaviour.
inline int TruncateToInt(float x) {
	if (!(x > -2147483904.f && x < 2147483648.f))
		return INT32_MIN;
	return int(x);
}
} // namespace detail

} // namespace vx::math
