#pragma once

#include <cstdint>

namespace vx::math {

// An order named ABC composes R_A·R_B·R_C (column vectors): R_C acts first on a vector.
enum RotationOrder : uint8_t {
	RotationOrderZYX = 0,
	RotationOrderYZX = 1,
	RotationOrderZXY = 2,
	RotationOrderXZY = 3,
	RotationOrderYXZ = 4,
	RotationOrderXYZ = 5,
	RotationOrderXY = 6, // Rx·Ry, the z angle is ignored
	RotationOrder_Default = RotationOrderYXZ,
};

// ZYX <-> XYZ, YZX <-> XZY, YXZ -> ZXY; every other value gives YXZ.
RotationOrder ReverseRotationOrder(RotationOrder order);

} // namespace vx::math
