/*
 * Builds plane coefficients; d is -n·p, computed after the optional transform so that the moved
 * point satisfies the equation.
 */
#include "engine/math/plane.h"

#include "engine/math/matrix4.h"

namespace vx {

void MakePlane(Vector4 &plane, const Vector3 &point, const Vector3 &normal, const Matrix4 *transform) {
	Vector3 p = point, n = normal;
	if (transform) {
		p = point * *transform;
		transform->Rotate(&n, &normal);
	}
	plane = Vector4(n.x, n.y, n.z, -n.Dot(p));
}

} // namespace vx
