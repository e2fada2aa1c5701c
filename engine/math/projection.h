#pragma once

// Projection conventions: the camera looks down +Z, clip w is the view-space depth, and depth
// after the divide runs from 0 at the near plane to 1 at the far plane. aspect holds one
// divisor per axis (a wide viewport passes (width / height, 1)).

#include "engine/math/matrix44.h"
#include "engine/math/vector2.h"

namespace vx {

Matrix44 ComputePerspectiveProjectionMatrix(float znear, float zfar, float zoom, const Vector2 &aspect);
// x in [-size·aspect.x/2, size·aspect.x/2] maps to [-1, 1], likewise y.
Matrix44 ComputeOrthographicProjectionMatrix(float znear, float zfar, float size, const Vector2 &aspect);

// fov in radians, clamped to [0.1°, 179.9°]; zoom = 1 / tan(fov / 2).
float FovToZoomFactor(float fov);
float ZoomFactorToFov(float zoom);

} // namespace vx
