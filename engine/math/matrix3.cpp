/*
 * Builds, multiplies, inverts and takes apart 3×3 matrices. The builders pass elements in storage
 * order through FromElements, because the nine-float constructor takes its values axis by axis and
 * would transpose them. FromEuler and ToEuler form a pair: for each order, ToEuler reads the
 * elements where FromEuler leaves a lone sine or products that share one cosine, so a change to
 * one must be matched in the other. Scaling and normalising work on whole axes through
 * NormalizedOrZero, which keeps a zero axis from turning into NaN.
 */
#include "engine/math/matrix3.h"

#include "engine/math/matrix4.h"

namespace vx {

namespace {

// Factor 1/len, or 1 for a zero vector (which then stays zero).
Vector3 NormalizedOrZero(const Vector3 &v) {
	const float len = v.Len();
	return v * (len == 0.f ? 1.f : 1.f / len);
}

// Builds a matrix from its elements e0..e8 in storage order.
Matrix3 FromElements(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8) {
	Matrix3 m;
	const float v[9] = {e0, e1, e2, e3, e4, e5, e6, e7, e8};
	for (int i = 0; i < 9; ++i)
		m.e[i] = v[i];
	return m;
}

} // namespace

Matrix3::Matrix3(const Matrix4 &m) {
	// The source rows are four wide and the target rows three, so element (1, 2) moves from index
	// 6 to index 5.
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			e[3 * r + c] = m.e[4 * r + c];
}

Matrix3 Matrix3::RotationMatrixXAxis(float angle) {
	const float c = math::Cos(angle), s = math::Sin(angle);
	return FromElements(1, 0, 0, 0, c, -s, 0, s, c);
}

Matrix3 Matrix3::RotationMatrixYAxis(float angle) {
	const float c = math::Cos(angle), s = math::Sin(angle);
	return FromElements(c, 0, s, 0, 1, 0, -s, 0, c);
}

Matrix3 Matrix3::RotationMatrixZAxis(float angle) {
	const float c = math::Cos(angle), s = math::Sin(angle);
	return FromElements(c, -s, 0, s, c, 0, 0, 0, 1);
}

Matrix3 Matrix3::RotationMatrix2D(float angle, const Vector2 &pivot) {
	const float c = math::Cos(angle), s = math::Sin(angle);
	const float px = pivot.x, py = pivot.y;
	// The third column is pivot - R·pivot, which leaves the pivot in place. A quarter turn about
	// (1, 0) has the offset (1, -1) and takes (2, 0) to (1, 1).
	return FromElements(c, -s, px - c * px + s * py, s, c, py - s * px - c * py, 0, 0, 1);
}

// The last diagonal element stays 1 because in 2-D it is the homogeneous weight, not a scale.
Matrix3 Matrix3::ScaleMatrix(const Vector2 &s) { return FromElements(s.x, 0, 0, 0, s.y, 0, 0, 0, 1); }

Matrix3 Matrix3::ScaleMatrix(const Vector3 &s) { return FromElements(s.x, 0, 0, 0, s.y, 0, 0, 0, s.z); }

Matrix3 Matrix3::TranslationMatrix(const Vector2 &t) { return FromElements(1, 0, t.x, 0, 1, t.y, 0, 0, 1); }

Matrix3 Matrix3::TranslationMatrix(const Vector3 &t) { return FromElements(1, 0, t.x, 0, 1, t.y, 0, 0, 1); }

// The matrix is skew-symmetric, so its transpose gives v × w instead.
Matrix3 Matrix3::CrossProductMatrix(const Vector3 &v) { return FromElements(0, v.z, -v.y, -v.z, 0, v.x, v.y, -v.x, 0); }

// Only the first storage row is filled, so M·w is (v·w, 0, 0).
Matrix3 Matrix3::VectorMatrix(const Vector3 &v) { return FromElements(v.x, v.y, v.z, 0, 0, 0, 0, 0, 0); }

Matrix3 Matrix3::FromEuler(const Vector3 &angles, math::RotationOrder order) {
	return FromEuler(angles.x, angles.y, angles.z, order);
}

Matrix3 Matrix3::LookAt(const Vector3 &direction, const Vector3 *up) {
	const float len = direction.Len();
	// Caught before the division below, which would have no direction to normalise.
	if (len == 0.f)
		return Identity;
	const Vector3 z = direction * (1.f / len);
	Vector3 x, y;
	if (up) {
		const Vector3 u = NormalizedOrZero(*up);
		x = u.Cross(z);
		y = u;
	} else {
		// Looking straight up or down leaves no horizontal part, and r below would be about 0. A
		// fixed X is used instead; for straight up, (0, 1, 0), Y then becomes (0, 0, 1).
		if (std::fabs(z.x) <= 0.000001f && std::fabs(z.z) <= 0.000001f) {
			x = Vector3(-1, 0, 0);
		} else {
			const float r = math::Sqrt(z.x * z.x + z.z * z.z);
			// This is Z's horizontal part turned a quarter and brought to unit length, so it is
			// perpendicular to Z. For z = (0, 0, 1) it gives (1, 0, 0), and the result is the
			// identity.
			x = Vector3(z.z / r, 0, -z.x / r);
		}
		y = z.Cross(x);
	}
	return Matrix3(x, y, z);
}

// Closed forms of the products R_A·R_B·R_C.
Matrix3 Matrix3::FromEuler(float x, float y, float z, math::RotationOrder order) {
	// x, y and z stay the angles about their own axes in each order; the order only decides how
	// the factors are multiplied. RotationOrderZYX means Rz·Ry·Rx, so the turn about X acts on a
	// vector first. A quarter turn about Z alone makes e3 = 1 and e1 = -1, which takes +X to +Y.
	const float cx = math::Cos(x), sx = math::Sin(x);
	const float cy = math::Cos(y), sy = math::Sin(y);
	const float cz = math::Cos(z), sz = math::Sin(z);
	switch (order) {
	case math::RotationOrderZYX:
		return FromElements(cy * cz, cz * sx * sy - cx * sz, cx * cz * sy + sx * sz, //
		                    cy * sz, cx * cz + sx * sy * sz, cx * sy * sz - cz * sx, //
		                    -sy, cy * sx, cx * cy);
	case math::RotationOrderYZX:
		return FromElements(cy * cz, sx * sy - cx * cy * sz, cx * sy + cy * sx * sz, //
		                    sz, cx * cz, -cz * sx,                                   //
		                    -cz * sy, cx * sy * sz + cy * sx, cx * cy - sx * sy * sz);
	case math::RotationOrderZXY:
		return FromElements(cy * cz - sx * sy * sz, -cx * sz, cy * sx * sz + cz * sy, //
		                    cy * sz + cz * sx * sy, cx * cz, sy * sz - cy * cz * sx,  //
		                    -cx * sy, sx, cx * cy);
	case math::RotationOrderXZY:
		return FromElements(cy * cz, -sz, cz * sy,                                   //
		                    cx * cy * sz + sx * sy, cx * cz, cx * sy * sz - cy * sx, //
		                    cy * sx * sz - cx * sy, cz * sx, cx * cy + sx * sy * sz);
	case math::RotationOrderYXZ:
		return FromElements(sy * sx * sz + cz * cy, sx * cz * sy - sz * cy, sy * cx, //
		                    sz * cx, cz * cx, -sx,                                   //
		                    sx * cy * sz - sy * cz, cz * cy * sx + sz * sy, cy * cx);
	case math::RotationOrderXYZ:
		return FromElements(cy * cz, -cy * sz, sy,                                    //
		                    cx * sz + cz * sx * sy, cx * cz - sx * sy * sz, -cy * sx, //
		                    sx * sz - cx * cz * sy, cx * sy * sz + cz * sx, cx * cy);
	// This order has no turn about Z, so the z argument is ignored.
	case math::RotationOrderXY:
		return FromElements(cy, 0, sy,             //
		                    sx * sy, cx, -sx * cy, //
		                    -cx * sy, sx, cx * cy);
	default: return Identity;
	}
}

// The middle angle comes back in [-π/2, π/2], the others in (-π, π]. Orders outside the
// enumeration read as the default order.
Vector3 Matrix3::ToEuler(math::RotationOrder order) const {
	// The arcsines need unit-length axes, so scale has to be removed first, as Matrix4::Decompose
	// does. The atan2 pairs share the cosine of the middle angle as a factor, which cancels while
	// it is positive. Near ±π/2 that cosine approaches 0 and the two outer angles can no longer be
	// told apart reliably.
	switch (order) {
	case math::RotationOrderZYX: return {std::atan2(e[7], e[8]), math::ASin(-e[6]), std::atan2(e[3], e[0])};
	case math::RotationOrderYZX: return {std::atan2(-e[5], e[4]), std::atan2(-e[6], e[0]), math::ASin(e[3])};
	case math::RotationOrderZXY: return {math::ASin(e[7]), std::atan2(-e[6], e[8]), std::atan2(-e[1], e[4])};
	case math::RotationOrderXZY: return {std::atan2(e[7], e[4]), std::atan2(e[2], e[0]), math::ASin(-e[1])};
	case math::RotationOrderXYZ: return {std::atan2(-e[5], e[8]), math::ASin(e[2]), std::atan2(-e[1], e[0])};
	case math::RotationOrderXY:
		// Both angles through atan2 so that their signs survive.
		return {std::atan2(e[7], e[4]), std::atan2(e[2], e[0]), 0.f};
	default: return {math::ASin(-e[5]), std::atan2(e[2], e[8]), std::atan2(e[3], e[4])};
	}
}

// Lengths carry no sign, so a mirrored matrix reports positive scales here; Matrix4::Decompose
// recovers the mirror from the determinant.
Vector3 Matrix3::GetScale() const { return {GetX().Len(), GetY().Len(), GetZ().Len()}; }

void Matrix3::SetScale(const Vector3 &s) {
	// Normalising first makes the scale absolute: an axis of length 3 set to 2 ends at 2, not 6. A
	// negative factor flips the axis.
	SetX(NormalizedOrZero(GetX()) * s.x);
	SetY(NormalizedOrZero(GetY()) * s.y);
	SetZ(NormalizedOrZero(GetZ()) * s.z);
}

float Matrix3::Det() const {
	return e[0] * (e[4] * e[8] - e[5] * e[7]) + e[1] * (e[5] * e[6] - e[3] * e[8]) + e[2] * (e[3] * e[7] - e[4] * e[6]);
}

bool Matrix3::Inverse(Matrix3 &out) const {
	Matrix3 adj = FromElements(e[4] * e[8] - e[7] * e[5], e[7] * e[2] - e[8] * e[1], e[5] * e[1] - e[4] * e[2],
	                           e[6] * e[5] - e[8] * e[3], e[0] * e[8] - e[6] * e[2], e[3] * e[2] - e[0] * e[5],
	                           e[7] * e[3] - e[4] * e[6], e[6] * e[1] - e[7] * e[0], e[4] * e[0] - e[3] * e[1]);
	// The first row times the first column of the adjugate is the determinant, so the cofactors
	// need not be computed again.
	const float det = e[0] * adj.e[0] + e[1] * adj.e[3] + e[2] * adj.e[6];
	// Both comparisons fail for NaN as well as for 0. The adjugate sits in a local, so out may be
	// the matrix being inverted.
	if (!(det < 0.f || det > 0.f)) {
		out = adj;
		return false;
	}
	out = adj * (1.f / det);
	return true;
}

Matrix3 Matrix3::Transposed() const {
	Matrix3 t;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			t.e[3 * c + r] = e[3 * r + c];
	return t;
}

Matrix3 Matrix3::Normalized() const {
	return Matrix3(NormalizedOrZero(GetX()), NormalizedOrZero(GetY()), NormalizedOrZero(GetZ()));
}

Matrix3 Matrix3::Orthonormalized() const {
	// Order matters: X keeps its direction, Y only helps to fix the plane, and the old Z is not
	// read. The result is right-handed even for a mirrored input. If X and Y are parallel, their
	// cross product is zero and Z and Y both come out zero.
	const Vector3 x = NormalizedOrZero(GetX());
	const Vector3 z = NormalizedOrZero(x.Cross(GetY()));
	const Vector3 y = NormalizedOrZero(z.Cross(x));
	return Matrix3(x, y, z);
}

Matrix3 Matrix3::operator*(const Matrix3 &b) const {
	Matrix3 d;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			d.e[3 * r + c] = e[3 * r] * b.e[c] + e[3 * r + 1] * b.e[3 + c] + e[3 * r + 2] * b.e[6 + c];
	return d;
}

Matrix3 Matrix3::operator*(float k) const {
	Matrix3 d;
	for (int i = 0; i < 9; ++i)
		d.e[i] = e[i] * k;
	return d;
}

Matrix3 Matrix3::operator+(const Matrix3 &b) const {
	Matrix3 d;
	for (int i = 0; i < 9; ++i)
		d.e[i] = e[i] + b.e[i];
	return d;
}

Matrix3 Matrix3::operator-(const Matrix3 &b) const {
	Matrix3 d;
	for (int i = 0; i < 9; ++i)
		d.e[i] = e[i] - b.e[i];
	return d;
}

bool Matrix3::operator==(const Matrix3 &b) const {
	for (int i = 0; i < 9; ++i)
		if (!math::detail::Matches(e[i], b.e[i]))
			return false;
	return true;
}

} // namespace vx
