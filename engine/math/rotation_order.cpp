/*
 * Maps a three-axis rotation order to the one with its axes reversed.
 */
#include "engine/math/rotation_order.h"

namespace vx {

namespace math {

RotationOrder ReverseRotationOrder(RotationOrder order) {
	switch (order) {
	case RotationOrderZYX: return RotationOrderXYZ;
	case RotationOrderXYZ: return RotationOrderZYX;
	case RotationOrderYZX: return RotationOrderXZY;
	case RotationOrderXZY: return RotationOrderYZX;
	case RotationOrderYXZ: return RotationOrderZXY;
	// Serves RotationOrderZXY, and also any value not listed above, such as RotationOrderXY.
	default: return RotationOrderYXZ;
	}
}

} // namespace math

} // namespace vx
