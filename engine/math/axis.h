#pragma once

namespace vx::math {

// Selects a component of a vector or box; AxisNone means all three.
enum Axis { AxisX = 0, AxisY = 1, AxisZ = 2, AxisNone = 3 };

} // namespace vx::math
