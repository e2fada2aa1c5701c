#pragma once

#include "engine/math/scalar.h"

#include <cstdint>

namespace vx {

// RGBA colour of four floats, never clamped implicitly (bright light colours exceed 1).
// Packed form: 0xAABBGGRR, so the bytes in memory are R, G, B, A.
struct Color {
	float r, g, b, a;

	static const Color Zero, One, White, Grey, Black, Red, Green, Blue, Yellow, Orange, Purple, Transparent;

	constexpr Color() : r(0), g(0), b(0), a(1) {}
	constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

	void Set(float r_ = 0, float g_ = 0, float b_ = 0, float a_ = 1) {
		r = r_;
		g = g_;
		b = b_;
		a = a_;
	}

	Color operator+(const Color &c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
	Color operator-(const Color &c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
	Color operator*(const Color &c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
	Color operator/(const Color &c) const { return {r / c.r, g / c.g, b / c.b, a / c.a}; }
	Color operator+(float k) const { return {r + k, g + k, b + k, a + k}; }
	Color operator-(float k) const { return {r - k, g - k, b - k, a - k}; }
	Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
	Color operator/(float k) const {
		const float i = 1.f / k;
		return {r * i, g * i, b * i, a * i};
	}
	bool operator==(const Color &c) const {
		return math::detail::Matches(r, c.r) && math::detail::Matches(g, c.g) && math::detail::Matches(b, c.b) &&
		       math::detail::Matches(a, c.a);
	}

	Color Clamped(float min, float max) const;
	Color Clamped(const Color &min, const Color &max) const;
	// Brings the length of (r, g, b) into [min, max], scaling alpha too; a colour whose squared
	// length is below 0.000001 is returned unchanged.
	Color ClampedMagnitude(float min, float max) const;

	float Dist2(const Color &c) const;
	float Dist(const Color &c) const { return math::Sqrt(Dist2(c)); }

	float Grayscale() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
	float Fastgray() const { return (r + g + b) * 0.33333334f; }
	Color ScaleChroma(float k) const { return {k * r, k * g, k * b, a}; }

	// Each channel becomes c·255 truncated; channels outside [0, 1] are not clamped.
	uint32_t AsInteger() const;
	static Color FromInteger(uint32_t v);
	// The four bytes of v in reverse order.
	static uint32_t ARGBtoRGBA(uint32_t v);
};

inline constexpr Color Color::Zero{0, 0, 0, 0};
inline constexpr Color Color::One{1, 1, 1, 1};
inline constexpr Color Color::White{1, 1, 1, 1};
inline constexpr Color Color::Grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::Black{0, 0, 0, 1};
inline constexpr Color Color::Red{1, 0, 0, 1};
inline constexpr Color Color::Green{0, 1, 0, 1};
inline constexpr Color Color::Blue{0, 0, 1, 1};
inline constexpr Color Color::Yellow{1, 1, 0, 1};
inline constexpr Color Color::Orange{1, 0.3f, 0, 1};
inline constexpr Color Color::Purple{1, 0, 1, 1};
inline constexpr Color Color::Transparent{0, 0, 0, 0};

} // namespace vx
