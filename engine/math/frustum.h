#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx {

// What a camera sees: its projection parameters and its world transform. The camera looks down
// +Z of its own space.
struct Frustum {
	enum Type : int32_t { Perspective = 0, Orthographic = 1 };

	int32_t type = Perspective;
	// Full field of view in radians (perspective) or the orthographic size.
	float fov = 0;
	// Multipliers of the half extents: x for the width, y for the height.
	Vector2 aspect;
	// Distances of the near and far planes along +Z.
	float znear = 0, zfar = 0;
	Matrix4 world;
};

Frustum MakePerspectiveFrustum(float znear, float zfar, float fov, const Vector2 &aspect, const Matrix4 &world);
// The size is kept in fov.
Frustum MakeOrthographicFrustum(float znear, float zfar, float size, const Vector2 &aspect, const Matrix4 &world);

// The eight corners in world space: top-left, top-right, bottom-right, bottom-left on the near
// plane, then the same on the far plane. A frustum of unknown type writes nothing.
void GetFrustumCorners(const Frustum &frustum, Vector3 corners[8]);

} // namespace vx
