#pragma once

#include "engine/math/frustum.h"
#include "engine/math/matrix44.h"
#include "engine/math/min_max.h"
#include "engine/math/plane.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <cstdint>

namespace vx {

// The six bounding planes of a view volume in world space. Normals point out of the volume:
// a point's signed distance is positive outside and negative inside.
struct FrustumPlanes {
	FrustumPlanes() {
		for (Vector4 &p : plane)
			p = Vector4(0, 0, 0, 0);
	}

	Vector4 plane[6];
};

enum ClassifyResult { Outside = 0, Inside = 1, Clipped = 2 };

// Planes in the order top, bottom, left, right, near, far. A frustum of unknown type gives
// all-zero planes.
FrustumPlanes BuildFrustumPlanes(const Frustum &frustum);

// Planes of the clip volume of a projection (or projection·view) matrix, in the order bottom,
// top, left, right, near, far. Depth runs from 0 at the near plane to 1 at the far plane, as
// the engine's projections produce it. A degenerate matrix gives non-finite planes.
FrustumPlanes BuildFrustumPlanesFromMatrix(const Matrix44 &m);

// Outside when every point lies more than distance beyond one plane; Clipped when some point
// does for some plane; else Inside. No points count as Outside.
ClassifyResult ClassifyPoint(const FrustumPlanes &planes, uint32_t count, const Vector3 *points, float distance = 0);
ClassifyResult ClassifySphere(const FrustumPlanes &planes, const Vector3 &center, float radius);
// Conservative: a box near an edge of the volume may be Clipped although it lies outside.
ClassifyResult ClassifyMinMax(const FrustumPlanes &planes, const MinMax &box);

} // namespace vx
