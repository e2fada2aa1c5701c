#pragma once

#include "engine/foundation/array.h"
#include "engine/math/matrix3.h"
#include "engine/math/rotation_order.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <cstdint>

namespace vx {

// Affine transform: a 3×4 matrix with an implicit last line (0, 0, 0, 1).
//
// Element (r, c) is e[4·r + c] for r = 0..2, c = 0..3; points are columns, p' = M·(p, 1), and
// A·B applies B first. The images of the unit axes X, Y, Z are (e0, e4, e8), (e1, e5, e9),
// (e2, e6, e10); the translation is (e3, e7, e11).
// The accessors name things the other way round: "column" n (0..2) is the contiguous group
// e[4n..4n+3] as a Vector4, "row" n (0..3) is (e[n], e[n+4], e[n+8]); rows 0..2 are the axes and
// row 3 the translation.
struct Matrix4 {
	float e[12];

	static const Matrix4 Identity;

	constexpr Matrix4() : e{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0} {}
	// The values fill the X axis (a0..a2), the Y axis (a3..a5), the Z axis (a6..a8) and the
	// translation (a9..a11).
	constexpr Matrix4(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8,
	                  float a9, float a10, float a11)
	    : e{a0, a3, a6, a9, a1, a4, a7, a10, a2, a5, a8, a11} {}
	// m as the 3×3 part, translation 0.
	explicit Matrix4(const Matrix3 &m);
	// An array of exactly twelve floats fills the matrix as the twelve-float constructor; any
	// other count gives the identity.
	explicit Matrix4(const array<float> &a) : Matrix4() { Set(a); }

	void Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
	         float a10, float a11) {
		*this = Matrix4(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);
	}
	void Set(const float *v) { Set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]); }
	// Changes nothing unless the array holds exactly twelve floats.
	void Set(const array<float> &a) {
		if (a.count() == 12)
			Set(a.data());
	}

	static Matrix4 TranslationMatrix(const Vector3 &t);
	static Matrix4 ScaleMatrix(const Vector3 &s);
	static Matrix4 RotationMatrix(const Vector3 &angles, math::RotationOrder order = math::RotationOrder_Default);
	// T·R·S, with R from the Euler angles in the default order.
	static Matrix4 TransformationMatrix(const Vector3 &position, const Vector3 &angles,
	                                    const Vector3 &scale = Vector3::One);
	static Matrix4 TransformationMatrix(const Vector3 &position, const Matrix3 &rotation,
	                                    const Vector3 &scale = Vector3::One);

	Vector4 GetColumn(int n) const { return {e[4 * n], e[4 * n + 1], e[4 * n + 2], e[4 * n + 3]}; }
	void SetColumn(int n, const Vector4 &v) {
		e[4 * n] = v.x;
		e[4 * n + 1] = v.y;
		e[4 * n + 2] = v.z;
		e[4 * n + 3] = v.w;
	}
	Vector3 GetRow(int n) const { return {e[n], e[n + 4], e[n + 8]}; }
	void SetRow(int n, const Vector3 &v) {
		e[n] = v.x;
		e[n + 4] = v.y;
		e[n + 8] = v.z;
	}
	Vector3 GetX() const { return GetRow(0); }
	Vector3 GetY() const { return GetRow(1); }
	Vector3 GetZ() const { return GetRow(2); }
	Vector3 GetTranslation() const { return GetRow(3); }
	void SetX(const Vector3 &v) { SetRow(0, v); }
	void SetY(const Vector3 &v) { SetRow(1, v); }
	void SetZ(const Vector3 &v) { SetRow(2, v); }
	void SetTranslation(const Vector3 &v) { SetRow(3, v); }

	// Axis lengths (|X|, |Y|, |Z|).
	Vector3 GetScale() const;
	// Each axis brought to the given length; a zero axis stays zero.
	void SetScale(const Vector3 &s);
	Vector3 GetRotation(math::RotationOrder order = math::RotationOrder_Default) const;
	// The rotation of Decompose; identity when every axis is zero.
	Matrix3 GetRotationMatrix() const;
	// Splits into translation, scale and a proper rotation: a mirrored matrix gets a negative
	// X scale. Any pointer may be null.
	void Decompose(Vector3 *position, Vector3 *scale, Matrix3 *rotation) const;
	void Decompose(Vector3 *position, Vector3 *scale, Vector3 *rotation, math::RotationOrder order) const;

	// Inverse for matrices with mutually perpendicular, non-zero axes (any scale).
	Matrix4 InversedFast() const;
	// 3×3 part through Matrix3::Orthonormalized; translation kept.
	Matrix4 Orthonormalized() const;
	// Turns +Z towards target, keeping translation and scale.
	Matrix4 LookAt(const Vector3 &target, const Vector3 *up = nullptr) const;
	// fast: element-wise lerp. Otherwise positions and scales are lerped and rotations slerped.
	static Matrix4 LerpAsOrthonormalBase(const Matrix4 &a, const Matrix4 &b, float t, bool fast = false);

	// The 3×3 part (no translation) applied to count vectors.
	void Rotate(Vector3 *out, const Vector3 *in, uint32_t count = 1) const;
	// The full point transform applied to count vectors; equal to Vector3 * Matrix4 bit for bit.
	void Transform(Vector3 *out, const Vector3 *in, uint32_t count) const;

	Matrix4 operator*(const Matrix4 &b) const {
		Matrix4 d;
		for (int r = 0; r < 3; ++r) {
			const float *a = e + 4 * r;
			for (int c = 0; c < 4; ++c)
				d.e[4 * r + c] = a[0] * b.e[c] + a[1] * b.e[4 + c] + a[2] * b.e[8 + c];
			d.e[4 * r + 3] = d.e[4 * r + 3] + a[3];
		}
		return d;
	}
	Matrix4 operator*(float k) const;
	Matrix4 operator+(const Matrix4 &b) const;
	bool operator==(const Matrix4 &b) const;
};

inline constexpr Matrix4 Matrix4::Identity{};

// The affine point transform M·(v, 1).
inline Vector3 operator*(const Vector3 &v, const Matrix4 &m) {
	return {m.e[0] * v.x + m.e[1] * v.y + m.e[2] * v.z + m.e[3], m.e[4] * v.x + m.e[5] * v.y + m.e[6] * v.z + m.e[7],
	        m.e[8] * v.x + m.e[9] * v.y + m.e[10] * v.z + m.e[11]};
}

// M·v with w passed through unchanged.
inline Vector4 operator*(const Vector4 &v, const Matrix4 &m) {
	return {m.e[0] * v.x + m.e[1] * v.y + m.e[2] * v.z + m.e[3] * v.w,
	        m.e[4] * v.x + m.e[5] * v.y + m.e[6] * v.z + m.e[7] * v.w,
	        m.e[8] * v.x + m.e[9] * v.y + m.e[10] * v.z + m.e[11] * v.w, v.w};
}

} // namespace vx
