#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/geometry.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// Lines for a debug drawing: two positions and two colours per line, ready for the render
// system's line drawing.
struct DebugLines {
	array<Vector3> positions;
	array<Color> colors;
	uint32_t count = 0;
};

// One line per corner, from the corner's vertex along its normal. No line (false) unless the
// geometry has one normal per binding index and the binding matches its polygons.
bool BuildGeometryNormalLines(const Geometry &geometry, const Color &color, float length, DebugLines &out);
// The same along each corner's tangent (t) and bitangent (b), from the tangent frames.
bool BuildGeometryTangentLines(const Geometry &geometry, const Color &t_color, const Color &b_color, float length,
                               DebugLines &t_out, DebugLines &b_out);

} // namespace vx::core
