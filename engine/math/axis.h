#pragma once

#include <cstdint>

namespace vx::math {

// Selects a component of a vector or box; AxisNone means all three.
enum Axis : uint8_t { AxisX = 0, AxisY = 1, AxisZ = 2, AxisNone = 3 };

} // namespace vx::math
