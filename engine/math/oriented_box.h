#pragma once

#include "engine/math/matrix3.h"
#include "engine/math/min_max.h"
#include "engine/math/vector3.h"

namespace vx {

struct Matrix4;

// A box with its own rotation: centre position, full size along its own axes (not half sizes),
// and a rotation whose axes are the box's axes in world space.
struct OBB {
	Vector3 position;
	Vector3 scale;
	Matrix3 rotation;

	OBB() = default;
	// A null rotation means the identity.
	OBB(const Vector3 &position_, const Vector3 &scale_, const Matrix3 *rotation_ = nullptr)
	    : position(position_), scale(scale_), rotation(rotation_ ? *rotation_ : Matrix3::Identity) {}

	// Moves the centre and turns the axes by m. scale stays: a scaling m leaves its scale in
	// rotation, whose axes are then no longer unit length.
	void Transform(const Matrix4 &m);
	OBB Transformed(const Matrix4 &m) const;
};

// Same centre and size, no rotation.
OBB OBBFromMinMax(const MinMax &box);
// The axis-aligned box around the oriented box.
MinMax MinMaxFromOBB(const OBB &obb);

} // namespace vx
