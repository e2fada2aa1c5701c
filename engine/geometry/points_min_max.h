#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx {

// The box of count points, each first transformed by the matrix when one is given; false, with
// out untouched, when there is no point.
bool ComputePointsMinMax(uint32_t count, const Vector3 *points, MinMax *out, const Matrix4 *transform);

} // namespace vx
