#pragma once

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::render {

// One vertex of the render system's immediate layout: position as floats, colour as four
// normalised bytes, texture coordinate as two normalised 16-bit values; 20 bytes.
struct ImmediateVertex {
	float x, y, z;
	uint8_t rgba[4];
	uint16_t u, v;
};
static_assert(sizeof(ImmediateVertex) == 20);

// The component clamped to [0, 1] and scaled, truncated toward zero: anything not at least 0
// (NaN included) gives 0.
inline uint8_t PackUnitByte(float c) { return c >= 0 ? (c < 1 ? uint8_t(c * 255.f) : uint8_t(255)) : uint8_t(0); }
inline uint16_t PackUnitShort(float c) {
	return c >= 0 ? (c < 1 ? uint16_t(c * 65535.f) : uint16_t(65535)) : uint16_t(0);
}

inline ImmediateVertex PackImmediateVertex(const Vector3 &p, const Color &c, const Vector2 &uv) {
	return {p.x,
	        p.y,
	        p.z,
	        {PackUnitByte(c.r), PackUnitByte(c.g), PackUnitByte(c.b), PackUnitByte(c.a)},
	        PackUnitShort(uv.x),
	        PackUnitShort(uv.y)};
}

} // namespace vx::render
