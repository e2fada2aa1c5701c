#pragma once

#include "engine/foundation/array.h"
#include "engine/math/rotation_order.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace vx {

struct Matrix4;

// 3×3 matrix: rotation (with scale) in 3-D, homogeneous transform in 2-D.
//
// Element (r, c) is e[3·r + c]; vectors are columns (v' = M·v) and A·B applies B first.
// The images of the unit axes X, Y, Z are (e0, e3, e6), (e1, e4, e7), (e2, e5, e8).
// The accessors name things the other way round: "column" n is the contiguous triple
// e[3n..3n+2] and "row" n is (e[n], e[n+3], e[n+6]), rows 0..2 being the X, Y, Z axes.
// As a 2-D transform (x, y) maps to (e0·x + e1·y + e2, e3·x + e4·y + e5).
struct Matrix3 {
	float e[9];

	static const Matrix3 Identity;

	// The values fill the X axis (a0..a2), the Y axis (a3..a5), then the Z axis (a6..a8).
	constexpr Matrix3(float a0 = 1, float a1 = 0, float a2 = 0, float a3 = 0, float a4 = 1, float a5 = 0, float a6 = 0,
	                  float a7 = 0, float a8 = 1)
	    : e{a0, a3, a6, a1, a4, a7, a2, a5, a8} {}
	Matrix3(const Vector3 &x, const Vector3 &y, const Vector3 &z) { Set(x, y, z); }
	// The rotation and scale part of m.
	explicit Matrix3(const Matrix4 &m);
	// An array of exactly nine floats fills the matrix as the nine-float constructor; any other
	// count gives the identity.
	explicit Matrix3(const array<float> &a) : Matrix3() { Set(a); }

	void Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
		*this = Matrix3(a0, a1, a2, a3, a4, a5, a6, a7, a8);
	}
	void Set(const float *v) { Set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]); }
	void Set(const Vector3 &x, const Vector3 &y, const Vector3 &z) {
		SetX(x);
		SetY(y);
		SetZ(z);
	}
	// Changes nothing unless the array holds exactly nine floats.
	void Set(const array<float> &a) {
		if (a.count() == 9)
			Set(a.data());
	}

	static Matrix3 RotationMatrixXAxis(float angle);
	static Matrix3 RotationMatrixYAxis(float angle); // a positive angle turns +Z towards +X
	static Matrix3 RotationMatrixZAxis(float angle);
	// 2-D rotation about pivot: T(pivot)·R·T(-pivot).
	static Matrix3 RotationMatrix2D(float angle, const Vector2 &pivot);
	static Matrix3 ScaleMatrix(const Vector2 &s);
	static Matrix3 ScaleMatrix(const Vector3 &s);
	// 2-D translation; the z of the Vector3 form is not used.
	static Matrix3 TranslationMatrix(const Vector2 &t);
	static Matrix3 TranslationMatrix(const Vector3 &t);
	// M·w = w × v.
	static Matrix3 CrossProductMatrix(const Vector3 &v);
	static Matrix3 VectorMatrix(const Vector3 &v);
	static Matrix3 FromEuler(float x = 0, float y = 0, float z = 0,
	                         math::RotationOrder order = math::RotationOrder_Default);
	static Matrix3 FromEuler(const Vector3 &angles, math::RotationOrder order = math::RotationOrder_Default);
	// Turns +Z onto direction; without up, X stays horizontal. A zero direction gives the identity.
	static Matrix3 LookAt(const Vector3 &direction, const Vector3 *up = nullptr);

	Vector3 GetColumn(int n) const { return {e[3 * n], e[3 * n + 1], e[3 * n + 2]}; }
	void SetColumn(int n, const Vector3 &v) {
		e[3 * n] = v.x;
		e[3 * n + 1] = v.y;
		e[3 * n + 2] = v.z;
	}
	Vector3 GetRow(int n) const { return {e[n], e[n + 3], e[n + 6]}; }
	void SetRow(int n, const Vector3 &v) {
		e[n] = v.x;
		e[n + 3] = v.y;
		e[n + 6] = v.z;
	}
	Vector3 GetX() const { return GetRow(0); }
	Vector3 GetY() const { return GetRow(1); }
	Vector3 GetZ() const { return GetRow(2); }
	void SetX(const Vector3 &v) { SetRow(0, v); }
	void SetY(const Vector3 &v) { SetRow(1, v); }
	void SetZ(const Vector3 &v) { SetRow(2, v); }

	// Axis lengths (|X|, |Y|, |Z|).
	Vector3 GetScale() const;
	// Each axis brought to the given length; a zero axis stays zero.
	void SetScale(const Vector3 &s);
	Vector3 GetTranslation() const { return {e[2], e[5], e[8]}; }
	void SetTranslation(const Vector3 &t) {
		e[2] = t.x;
		e[5] = t.y;
		e[8] = t.z;
	}

	float Det() const;
	// False when the determinant is 0 or not a number; out then holds the adjugate.
	bool Inverse(Matrix3 &out) const;
	Matrix3 Transposed() const;
	// Each axis scaled to unit length; a zero axis stays zero.
	Matrix3 Normalized() const;
	// Gram-Schmidt keeping the direction of X.
	Matrix3 Orthonormalized() const;
	Vector3 ToEuler(math::RotationOrder order = math::RotationOrder_Default) const;

	Vector3 operator*(const Vector3 &v) const {
		return {e[0] * v.x + e[1] * v.y + e[2] * v.z, e[3] * v.x + e[4] * v.y + e[5] * v.z,
		        e[6] * v.x + e[7] * v.y + e[8] * v.z};
	}
	Matrix3 operator*(const Matrix3 &b) const;
	Matrix3 operator*(float k) const;
	Matrix3 operator/(float k) const { return *this * (1.f / k); }
	Matrix3 operator+(const Matrix3 &b) const;
	Matrix3 operator-(const Matrix3 &b) const;
	bool operator==(const Matrix3 &b) const;
};

inline constexpr Matrix3 Matrix3::Identity{};

// The 3-D transform m·v, written with the vector on the left.
inline Vector3 operator*(const Vector3 &v, const Matrix3 &m) { return m * v; }

// 2-D point transform: (e0·x + e1·y + e2, e3·x + e4·y + e5).
inline Vector2 operator*(const Vector2 &v, const Matrix3 &m) {
	return {m.e[0] * v.x + m.e[1] * v.y + m.e[2], m.e[3] * v.x + m.e[4] * v.y + m.e[5]};
}
// The same in float, each result truncated to int.
inline iVector2 operator*(const iVector2 &v, const Matrix3 &m) {
	const Vector2 r = Vector2(float(v.x), float(v.y)) * m;
	return {math::detail::TruncateToInt(r.x), math::detail::TruncateToInt(r.y)};
}

} // namespace vx
