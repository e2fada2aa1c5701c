#pragma once

// Conversions between the engine's math values and Bullet's. A world matrix may carry a scale;
// Bullet's transforms are rigid, so the scale is split off and given back separately.

#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>

namespace vx::bullet {

inline btVector3 ToBullet(const Vector3 &v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBullet(const btVector3 &v) { return {v.x(), v.y(), v.z()}; }

inline bool IsFinite(const Vector3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rigid part of a world matrix; its scale goes to scale when asked for.
inline btTransform ToBullet(const Matrix4 &world, Vector3 *scale = nullptr) {
	Vector3 position, s;
	Matrix3 rotation;
	world.Decompose(&position, &s, &rotation);
	if (scale)
		*scale = s;
	// Both keep the axes in columns: element (row, column) is the row's component of that axis.
	const float *r = rotation.e;
	const btMatrix3x3 basis(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
	return btTransform(basis, ToBullet(position));
}

inline Matrix4 FromBullet(const btTransform &transform, const Vector3 &scale) {
	const btMatrix3x3 &basis = transform.getBasis();
	Matrix3 rotation;
	for (int row = 0; row < 3; ++row)
		for (int column = 0; column < 3; ++column)
			rotation.e[3 * row + column] = basis[row][column];
	return Matrix4::TransformationMatrix(FromBullet(transform.getOrigin()), rotation, scale);
}

} // namespace vx::bullet
