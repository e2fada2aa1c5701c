#pragma once

#include "engine/foundation/array.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// The points of a walkable path, start first.
class NavigationPath {
public:
	uint32_t GetPointCount() const { return points.count(); }
	// The zero vector past the end.
	Vector3 GetPoint(uint32_t i) const { return i < points.count() ? points[i] : Vector3::Zero; }
	const array<Vector3> &GetPoints() const { return points; }

	// For the path search.
	array<Vector3> &GetPoints() { return points; }
	void Clear() { points.resize(0); }

private:
	array<Vector3> points;
};

} // namespace vx::core
