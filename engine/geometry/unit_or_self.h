#pragma once

#include "engine/math/vector3.h"

namespace vx::core {

// v divided by its length; a zero vector stays as it is.
inline Vector3 UnitOrSelf(const Vector3 &v) {
	float length = v.Len();
	return length != 0.f ? v / length : v;
}

} // namespace vx::core
