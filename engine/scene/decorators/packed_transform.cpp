/*
 * Quantises a matrix's 3 x 3 part to signed bytes and copies its translation unchanged; Unpack
 * reverses this with a small loss.
 */
#include "engine/scene/decorators/packed_transform.h"

namespace vx::core {

PackedTransform PackedTransform::Pack(const Matrix4 &m) {
	PackedTransform packed;
	for (int k = 0; k < 9; ++k) {
		const float e = m.e[RotationElement(k)];
		// Written so that not-a-number lands on 0: every comparison with it is false.
		const float clamped = e >= -1.f ? (e <= 1.f ? e : 1.f) : (e < -1.f ? -1.f : 0.f);
		// The cast truncates towards zero: 0.5 gives 63.5, is stored as 63 and unpacks as about
		// 0.496.
		packed.rotation[k] = int8_t(127.f * clamped);
	}
	packed.position[0] = m.e[3];
	packed.position[1] = m.e[7];
	packed.position[2] = m.e[11];
	return packed;
}

Matrix4 PackedTransform::Unpack() const {
	Matrix4 m;
	for (int k = 0; k < 9; ++k)
		m.e[RotationElement(k)] = float(rotation[k]) * unit;
	m.e[3] = position[0];
	m.e[7] = position[1];
	m.e[11] = position[2];
	return m;
}

} // namespace vx::core
