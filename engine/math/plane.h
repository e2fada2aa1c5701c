#pragma once

#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace vx {

struct Matrix4;

// A plane is four floats (a, b, c, d) for a·x + b·y + c·z + d = 0; the signed distance
// a·x + b·y + c·z + d of a point is positive on the side the normal (a, b, c) points to.

// The plane through point with the given normal, both moved by transform when one is given
// (the normal by its 3×3 part, not renormalised).
void MakePlane(Vector4 &plane, const Vector3 &point, const Vector3 &normal, const Matrix4 *transform);

} // namespace vx
