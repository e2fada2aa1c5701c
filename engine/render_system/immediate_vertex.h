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

// The component clamped to [0, 1] and scaled, truncated toward zero: anything not above 0 (NaN
// included) gives 0. Written so that the clamps become branch-free min and max instructions.
inline float ClampUnit(float c) {
	c = c > 0 ? c : 0;
	return c < 1 ? c : 1;
}
inline uint8_t PackUnitByte(float c) { return uint8_t(int(ClampUnit(c) * 255.f)); }
inline uint16_t PackUnitShort(float c) { return uint16_t(int(ClampUnit(c) * 65535.f)); }

inline ImmediateVertex PackImmediateVertex(const Vector3 &p, const Color &c, const Vector2 &uv) {
	return {p.x,
	        p.y,
	        p.z,
	        {PackUnitByte(c.r), PackUnitByte(c.g), PackUnitByte(c.b), PackUnitByte(c.a)},
	        PackUnitShort(uv.x),
	        PackUnitShort(uv.y)};
}

// Packs count vertices into out; a missing array gives the origin, opaque white or (0, 0). The
// loop is made once per combination of arrays so that no test is left inside it.
template <bool Positions, bool Colors, bool Uvs>
void PackImmediateVertices(ImmediateVertex *out, uint32_t count, const Vector3 *positions, const Color *colors,
                           const Vector2 *uvs) {
	const Vector3 origin(0, 0, 0);
	const Color white(1, 1, 1, 1);
	const Vector2 zero(0, 0);
	for (uint32_t i = 0; i < count; ++i)
		out[i] =
		    PackImmediateVertex(Positions ? positions[i] : origin, Colors ? colors[i] : white, Uvs ? uvs[i] : zero);
}

inline void PackImmediateVertices(ImmediateVertex *out, uint32_t count, const Vector3 *positions, const Color *colors,
                                  const Vector2 *uvs) {
	using Pack = void (*)(ImmediateVertex *, uint32_t, const Vector3 *, const Color *, const Vector2 *);
	static constexpr Pack forms[8] = {
	    PackImmediateVertices<false, false, false>, PackImmediateVertices<false, false, true>,
	    PackImmediateVertices<false, true, false>,  PackImmediateVertices<false, true, true>,
	    PackImmediateVertices<true, false, false>,  PackImmediateVertices<true, false, true>,
	    PackImmediateVertices<true, true, false>,   PackImmediateVertices<true, true, true>};
	forms[(positions ? 4 : 0) | (colors ? 2 : 0) | (uvs ? 1 : 0)](out, count, positions, colors, uvs);
}

} // namespace vx::render
