/*
 * Composes, decomposes, inverts and interpolates affine transforms held as three rows of four,
 * with the translation at the end of each row. Euler angles, orthonormalising and aiming are left
 * to Matrix3. Decompose is the hub: the rotation getters and the slower interpolation path rely on
 * it to separate scale from rotation. Rotate and Transform apply the matrix to whole arrays, the
 * first without the translation and the second with it.
 */
#include "engine/math/matrix4.h"

#include "engine/math/quaternion.h"

namespace vx {

// The delegated default constructor supplies the translation elements, which the loop does not
// touch.
Matrix4::Matrix4(const Matrix3 &m) : Matrix4() {
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			e[4 * r + c] = m.e[3 * r + c];
}

Matrix4 Matrix4::TranslationMatrix(const Vector3 &t) {
	Matrix4 m;
	m.SetTranslation(t);
	return m;
}

Matrix4 Matrix4::ScaleMatrix(const Vector3 &s) {
	Matrix4 m;
	m.e[0] = s.x;
	m.e[5] = s.y;
	m.e[10] = s.z;
	return m;
}

Matrix4 Matrix4::RotationMatrix(const Vector3 &angles, math::RotationOrder order) {
	return Matrix4(Matrix3::FromEuler(angles, order));
}

Matrix4 Matrix4::TransformationMatrix(const Vector3 &position, const Vector3 &angles, const Vector3 &scale) {
	return TransformationMatrix(position, Matrix3::FromEuler(angles), scale);
}

Matrix4 Matrix4::TransformationMatrix(const Vector3 &position, const Matrix3 &rotation, const Vector3 &scale) {
	const float s[3] = {scale.x, scale.y, scale.z};
	Matrix4 m;
	// Column c is the image of axis c, so scaling it gives T·R·S: scale first, then rotation, then
	// translation. With scale (2, 1, 1), a quarter turn about Z and position (5, 0, 0), the point
	// (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			m.e[4 * r + c] = rotation.e[3 * r + c] * s[c];
	m.SetTranslation(position);
	return m;
}

Vector3 Matrix4::GetScale() const { return {GetX().Len(), GetY().Len(), GetZ().Len()}; }

void Matrix4::SetScale(const Vector3 &s) {
	Matrix3 axes(*this);
	axes.SetScale(s);
	SetX(axes.GetX());
	SetY(axes.GetY());
	SetZ(axes.GetZ());
}

void Matrix4::Decompose(Vector3 *position, Vector3 *scale, Matrix3 *rotation) const {
	if (position)
		*position = GetTranslation();
	Vector3 s = GetScale();
	// A negative determinant means a mirror, which lengths alone cannot show, so it is put on X
	// whichever axis was flipped. A scale of (1, -1, 1) comes back as (-1, 1, 1) with a half turn
	// about Z, and the product is the same matrix.
	if (!(Matrix3(*this).Det() >= 0.f))
		s.x = -s.x;
	if (scale)
		*scale = s;
	if (rotation) {
		const float k[3] = {s.x, s.y, s.z};
		const Vector3 unit[3] = {Vector3::Right, Vector3::Up, Vector3::Front};
		// An axis of zero scale has lost its direction, so a fixed unit vector replaces it and the
		// division by zero is avoided.
		for (int axis = 0; axis < 3; ++axis)
			rotation->SetRow(axis, k[axis] == 0.f ? unit[axis] : GetRow(axis) / k[axis]);
	}
}

void Matrix4::Decompose(Vector3 *position, Vector3 *scale, Vector3 *rotation, math::RotationOrder order) const {
	Matrix3 r;
	Decompose(position, scale, &r);
	if (rotation)
		*rotation = r.ToEuler(order);
}

Vector3 Matrix4::GetRotation(math::RotationOrder order) const {
	Vector3 angles;
	Decompose(nullptr, nullptr, &angles, order);
	return angles;
}

Matrix3 Matrix4::GetRotationMatrix() const {
	Matrix3 r;
	Decompose(nullptr, nullptr, &r);
	return r;
}

Matrix4 Matrix4::InversedFast() const {
	const Vector3 t = GetTranslation();
	Matrix4 out;
	for (int k = 0; k < 3; ++k) {
		const Vector3 axis = GetRow(k);
		// This inverts only matrices whose axes are perpendicular to each other, though their
		// lengths may differ. Dividing by the squared length undoes the scale both in the axis
		// itself and in the point. With X = (2, 0, 0) and translation (6, 0, 0) the first row is
		// (0.5, 0, 0, -3), which takes 8 back to 1. An axis of zero length divides by zero.
		const Vector3 inv = axis / axis.Len2();
		out.e[4 * k] = inv.x;
		out.e[4 * k + 1] = inv.y;
		out.e[4 * k + 2] = inv.z;
		out.e[4 * k + 3] = -inv.Dot(t);
	}
	return out;
}

Matrix4 Matrix4::Orthonormalized() const {
	Matrix4 m(Matrix3(*this).Orthonormalized());
	m.SetTranslation(GetTranslation());
	return m;
}

Matrix4 Matrix4::LookAt(const Vector3 &target, const Vector3 *up) const {
	// If the target coincides with the position, Matrix3::LookAt returns the identity, and the
	// result keeps only scale and translation.
	const Matrix3 r = Matrix3::LookAt(target - GetTranslation(), up);
	const Vector3 s = GetScale();
	Matrix4 m;
	m.SetX(r.GetX() * s.x);
	m.SetY(r.GetY() * s.y);
	m.SetZ(r.GetZ() * s.z);
	m.SetTranslation(GetTranslation());
	return m;
}

Matrix4 Matrix4::LerpAsOrthonormalBase(const Matrix4 &a, const Matrix4 &b, float t, bool fast) {
	if (fast) {
		Matrix4 m;
		// Blending elements shortens the axes on the way: halfway through a quarter turn they are
		// about 0.71 long.
		for (int i = 0; i < 12; ++i)
			m.e[i] = a.e[i] + (b.e[i] - a.e[i]) * t;
		return m;
	}
	Vector3 pa, pb, sa, sb;
	Matrix3 ra, rb;
	a.Decompose(&pa, &sa, &ra);
	b.Decompose(&pb, &sb, &rb);
	// Slerp needs pure rotations, which is why scale and position are split off, blended linearly
	// and multiplied back in T·R·S order.
	const Quaternion q = Quaternion::Slerp(t, Quaternion::FromMatrix3(ra), Quaternion::FromMatrix3(rb));
	const Vector3 p = pa + (pb - pa) * t;
	const Vector3 s = sa + (sb - sa) * t;
	return TranslationMatrix(p) * Matrix4(q.ToMatrix3()) * ScaleMatrix(s);
}

// The matrix elements are loaded once; the loop is written per vector with the very
// expressions of the Vector3 operators, so the results match them bit for bit (no
// contraction) while the compiler is free to vectorise across vectors.
void Matrix4::Rotate(Vector3 *out, const Vector3 *in, uint32_t count) const {
	const float m0 = e[0], m1 = e[1], m2 = e[2];
	const float m4 = e[4], m5 = e[5], m6 = e[6];
	const float m8 = e[8], m9 = e[9], m10 = e[10];
	for (uint32_t i = 0; i < count; ++i) {
		// The inputs are copied before the first write, so out and in may be the same array.
		const float x = in[i].x, y = in[i].y, z = in[i].z;
		out[i].x = m0 * x + m1 * y + m2 * z;
		out[i].y = m4 * x + m5 * y + m6 * z;
		out[i].z = m8 * x + m9 * y + m10 * z;
	}
}

void Matrix4::Transform(Vector3 *out, const Vector3 *in, uint32_t count) const {
	const float m0 = e[0], m1 = e[1], m2 = e[2], m3 = e[3];
	const float m4 = e[4], m5 = e[5], m6 = e[6], m7 = e[7];
	const float m8 = e[8], m9 = e[9], m10 = e[10], m11 = e[11];
	// Unlike Rotate, this adds the translation, so it suits positions, while directions belong in
	// Rotate.
	for (uint32_t i = 0; i < count; ++i) {
		const float x = in[i].x, y = in[i].y, z = in[i].z;
		out[i].x = m0 * x + m1 * y + m2 * z + m3;
		out[i].y = m4 * x + m5 * y + m6 * z + m7;
		out[i].z = m8 * x + m9 * y + m10 * z + m11;
	}
}

Matrix4 Matrix4::operator*(float k) const {
	Matrix4 d;
	// The translation is multiplied too, so this is an elementwise product and not the same as
	// composing with a scale matrix.
	for (int i = 0; i < 12; ++i)
		d.e[i] = e[i] * k;
	return d;
}

Matrix4 Matrix4::operator+(const Matrix4 &b) const {
	Matrix4 d;
	for (int i = 0; i < 12; ++i)
		d.e[i] = e[i] + b.e[i];
	return d;
}

bool Matrix4::operator==(const Matrix4 &b) const {
	for (int i = 0; i < 12; ++i)
		if (!math::detail::Matches(e[i], b.e[i]))
			return false;
	return true;
}

} // namespace vx
