#pragma once

#include "engine/foundation/vector.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// The unit normals of vertices on an iso-surface: the field's gradient from the trilinear samples
// at the vertex and 0.9 cells further along each axis, positions divided by the scale and clamped
// into the field (a field of (w + 2)(d + 2)(h + 2) floats, x fastest, then z, then y).
class IsoSurfaceNormals {
public:
	// The scale has no zero component.
	IsoSurfaceNormals(const float *field, uint32_t width, uint32_t height, uint32_t depth, const Vector3 &scale);

	// Appends the normals of count vertices, in their order.
	void Append(const Vector3 *vertices, uint32_t count, vector<Vector3> &normals) const;

private:
	const float *field;
	uint32_t width, height, depth;
	Vector3 scale;
};

} // namespace vx::core
