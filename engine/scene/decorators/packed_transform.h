#pragma once

#include "engine/math/matrix4.h"

#include <cstdint>

namespace vx::core {

// One decorator instance: the 3 x 3 rotation part column by column as signed bytes of
// 1/127 steps, then the position. Scale and shear beyond -1 ... 1 are lost; a rotation element
// that is not a number is stored as 0, since it has no byte of its own.
struct PackedTransform {
	static constexpr float unit = 1.f / 127.f;

	int8_t rotation[9];
	float position[3];

	static PackedTransform Pack(const Matrix4 &m);
	Matrix4 Unpack() const;

	// Byte k holds this element of the matrix.
	static constexpr int RotationElement(int k) { return (k % 3) * 4 + k / 3; }
};

} // namespace vx::core
