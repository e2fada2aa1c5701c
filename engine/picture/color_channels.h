#pragma once

#include "engine/math/vector4.h"

#include "engine/picture/agg_colors.h"
#include <agg_color_gray.h>
#include <agg_color_rgba.h>

#include <cmath>
#include <cstdint>

// How four float components become the channels of a pixel format and back. AGG's own
// constructors round through unsigned(v + 0.5), undefined for negative or huge values; these
// rules are defined for every input.
namespace vx::color_channels {

// trunc(c × scale + 0.5) in double, keeping the low 16 bits of the integer: nothing is clamped,
// so 2.0 in an 8-bit channel gives 254 and -1.0 gives 2. NaN and infinities give 0.
inline uint32_t ScaledBits(double c, double scale) {
	const double v = c * scale + 0.5;
	// The conversion to int truncates toward zero; NaN fails both comparisons.
	if (v > -2147483648.0 && v < 2147483648.0)
		return uint32_t(int32_t(v)) & 0xFFFFu;
	if (!std::isfinite(v))
		return 0;
	// fmod is exact and keeps the sign; the remainder fits an int32, whose two's complement low
	// bits are those of the whole integer.
	return uint32_t(int32_t(std::fmod(std::trunc(v), 65536.0))) & 0xFFFFu;
}
inline uint32_t Bits8(double c) { return ScaledBits(c, 255.0) & 0xFFu; }
inline uint32_t Bits16(double c) { return ScaledBits(c, 65535.0); }

inline double Luminance(float r, float g, float b) {
	return 0.2126 * double(r) + 0.7152 * double(g) + 0.0722 * double(b);
}

// The colour type of a pixel format from four float components.
template <class ColorType> ColorType FromComponents(float r, float g, float b, float a);

// Integer channels, each by the same rule.
template <class ColorType, uint32_t (*Bits)(double)> ColorType IntegerRGBA(float r, float g, float b, float a) {
	using V = typename ColorType::value_type;
	ColorType c;
	c.r = V(Bits(r));
	c.g = V(Bits(g));
	c.b = V(Bits(b));
	c.a = V(Bits(a));
	return c;
}
template <> inline agg::rgba8T<agg::linear> FromComponents(float r, float g, float b, float a) {
	return IntegerRGBA<agg::rgba8T<agg::linear>, Bits8>(r, g, b, a);
}
template <> inline agg::rgba16 FromComponents(float r, float g, float b, float a) {
	return IntegerRGBA<agg::rgba16, Bits16>(r, g, b, a);
}
template <> inline agg::rgba32 FromComponents(float r, float g, float b, float a) {
	agg::rgba32 c;
	c.r = r;
	c.g = g;
	c.b = b;
	c.a = a;
	return c;
}
template <> inline agg::gray8T<agg::linear> FromComponents(float r, float g, float b, float a) {
	agg::gray8T<agg::linear> c;
	c.v = agg::int8u(Bits8(Luminance(r, g, b)));
	c.a = agg::int8u(Bits8(a));
	return c;
}
template <> inline agg::gray16 FromComponents(float r, float g, float b, float a) {
	agg::gray16 c;
	c.v = agg::int16u(Bits16(Luminance(r, g, b)));
	c.a = agg::int16u(Bits16(a));
	return c;
}
template <> inline agg::gray32 FromComponents(float r, float g, float b, float a) {
	agg::gray32 c;
	c.v = float(Luminance(r, g, b));
	c.a = a;
	return c;
}

// Four components from a colour read back: 8-bit channels × (1/255) in single precision,
// 16-bit channels ÷ 65535, floats as stored; grey gives r, g and b alike.
inline float From8(unsigned v) { return float(v) * (1.0f / 255.0f); }
inline float From16(unsigned v) { return float(v) / 65535.0f; }

inline Vector4 ToComponents(const agg::rgba8T<agg::linear> &c) {
	return {From8(c.r), From8(c.g), From8(c.b), From8(c.a)};
}
inline Vector4 ToComponents(const agg::rgba16 &c) { return {From16(c.r), From16(c.g), From16(c.b), From16(c.a)}; }
inline Vector4 ToComponents(const agg::rgba32 &c) { return {c.r, c.g, c.b, c.a}; }
inline Vector4 ToComponents(const agg::gray8T<agg::linear> &c) {
	return {From8(c.v), From8(c.v), From8(c.v), From8(c.a)};
}
inline Vector4 ToComponents(const agg::gray16 &c) { return {From16(c.v), From16(c.v), From16(c.v), From16(c.a)}; }
inline Vector4 ToComponents(const agg::gray32 &c) { return {c.v, c.v, c.v, c.a}; }

} // namespace vx::color_channels
