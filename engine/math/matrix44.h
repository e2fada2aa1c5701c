#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <cstdint>

namespace vx {

// Full 4×4 matrix of the render path (projections, projection·view, their inverse).
//
// Element (r, c) is e[4·r + c]; column vectors, clip = M·(x, y, z, 1). Accessor names follow
// Matrix4: "column" n is the contiguous group e[4n..4n+3], "row" n is (e[n], e[n+4], e[n+8], e[n+12]).
// The default constructor leaves the elements unset.
struct Matrix44 {
	float e[16];

	static const Matrix44 Identity;

	Matrix44() = default;

	// The values fill the accessor rows in turn: the k-th value goes to e[4·(k % 4) + k / 4].
	void Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
	         float a10, float a11, float a12, float a13, float a14, float a15);

	Vector4 GetColumn(int n) const { return {e[4 * n], e[4 * n + 1], e[4 * n + 2], e[4 * n + 3]}; }
	void SetColumn(int n, const Vector4 &v) {
		e[4 * n] = v.x;
		e[4 * n + 1] = v.y;
		e[4 * n + 2] = v.z;
		e[4 * n + 3] = v.w;
	}
	Vector4 GetRow(int n) const { return {e[n], e[n + 4], e[n + 8], e[n + 12]}; }
	void SetRow(int n, const Vector4 &v) {
		e[n] = v.x;
		e[n + 4] = v.y;
		e[n + 8] = v.z;
		e[n + 12] = v.w;
	}

	// False when the determinant is 0 or not a number; out is then left untouched.
	bool Inverse(Matrix44 &out) const;

	// P·M with M's implicit last line (0, 0, 0, 1): M acts first.
	Matrix44 operator*(const Matrix4 &m) const;

	// out[i] = M·in[i].
	void Transform(Vector4 *out, const Vector4 *in, uint32_t count) const;
	// out[i] = M·(in[i], 1).
	void TransformPoints(Vector4 *out, const Vector3 *in, uint32_t count) const;
};

inline constexpr Matrix44 Matrix44::Identity = [] {
	Matrix44 m{};
	m.e[0] = m.e[5] = m.e[10] = m.e[15] = 1;
	return m;
}();

} // namespace vx
