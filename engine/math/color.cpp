/*
 * Limits, compares and packs four-float colours. Packing and unpacking share one layout, red in
 * the lowest byte and alpha in the highest. Packing drops the fraction, so 0.5 is stored as 127
 * and comes back as about 0.498.
 */
#include "engine/math/color.h"

#include <cstring>

namespace vx {

namespace {

float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }

// c·255 + 256 lies in [256, 511] for c in [0, 1]; bits 15..22 of its pattern then hold the
// integer part of c·255.
uint32_t PackChannel(float c) {
	const float f = c * 255.f + 256.f;
	uint32_t bits;
	std::memcpy(&bits, &f, sizeof bits);
	return (bits >> 15) & 0xFFu;
}

} // namespace

Color Color::Clamped(float min, float max) const {
	return {Clamp(r, min, max), Clamp(g, min, max), Clamp(b, min, max), Clamp(a, min, max)};
}

Color Color::Clamped(const Color &min, const Color &max) const {
	return {Clamp(r, min.r, max.r), Clamp(g, min.g, max.g), Clamp(b, min.b, max.b), Clamp(a, min.a, max.a)};
}

Color Color::ClampedMagnitude(float min, float max) const {
	const float s = r * r + g * g + b * b;
	// The range test works on squares, so a colour already in range costs no square root; the
	// second test keeps near-black from being divided by a length close to zero.
	if ((min * min <= s && s <= max * max) || s < 0.000001f)
		return *this;
	const float len = math::Sqrt(s);
	const float target = len < min ? min : (max < len ? max : len);
	// With max 1 a colour of length 2 is scaled by 0.5.
	return *this * (target / len);
}

float Color::Dist2(const Color &c) const {
	const float dr = c.r - r, dg = c.g - g, db = c.b - b, da = c.a - a;
	return dr * dr + dg * dg + db * db + da * da;
}

uint32_t Color::AsInteger() const {
	return PackChannel(r) | (PackChannel(g) << 8) | (PackChannel(b) << 16) | (PackChannel(a) << 24);
}

Color Color::FromInteger(uint32_t v) {
	const float k = 0.003921569f;
	return {float(v & 0xFFu) * k, float((v >> 8) & 0xFFu) * k, float((v >> 16) & 0xFFu) * k,
	        float((v >> 24) & 0xFFu) * k};
}

uint32_t Color::ARGBtoRGBA(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

} // namespace vx
