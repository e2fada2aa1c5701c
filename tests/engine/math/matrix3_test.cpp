/*
 * Checks the 3x3 matrix: its storage, products, rotations, inverse, orthonormalisation and
 * look-at, and its use for 2D transforms. The constructor takes the X, Y and Z axes one after
 * another, while the element array stores them as columns, so the array reads like a matrix that
 * multiplies a column vector. Most tests compare axes or transformed vectors; those that check raw
 * elements fix the layout that other code may index directly.
 */
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vx;
using namespace vx::test;

namespace {

// Tolerance 0 asks for equality, which suits results that float can represent without rounding.
void ExpectElements(const Matrix3 &m, const float (&e)[9], float tolerance = 0) {
	for (int i = 0; i < 9; ++i) {
		if (tolerance == 0)
			EXPECT_EQ(m.e[i], e[i]) << "element " << i;
		else
			EXPECT_NEAR(m.e[i], e[i], tolerance) << "element " << i;
	}
}

TEST(Matrix3, ConstructionFillsAxesAndAccessorsUseEngineNaming) {
	const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
	// Row in the accessors means an axis: GetRow(0) is (1, 2, 3), held in e[0], e[3] and e[6].
	// GetColumn(0) is the neighbouring run e[0] to e[2]. Mixing up the two readings transposes the
	// matrix.
	ExpectElements(m, {1, 4, 7, 2, 5, 8, 3, 6, 9});
	EXPECT_EQ(m.GetRow(0), Vector3(1, 2, 3));
	EXPECT_EQ(m.GetX(), Vector3(1, 2, 3));
	EXPECT_EQ(m.GetZ(), Vector3(7, 8, 9));
	EXPECT_EQ(m.GetColumn(0), Vector3(1, 4, 7));
	// The image of +Y is the Y axis.
	EXPECT_EQ(m * Vector3(0, 1, 0), m.GetY());

	ExpectElements(Matrix3(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
	ExpectElements(Matrix3(2, 3), {2, 0, 0, 3, 1, 0, 0, 0, 1}); // short lists fill the leading values
	EXPECT_EQ(Matrix3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), m);

	Matrix3 s;
	s.SetColumn(1, Vector3(7, 7, 7));
	ExpectElements(s, {1, 0, 0, 7, 7, 7, 0, 0, 1});
	s.SetRow(2, Vector3(5, 6, 8));
	ExpectElements(s, {1, 0, 5, 7, 7, 6, 0, 0, 8});

	const float values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
	// A float list must hold exactly nine values. With eight the constructor leaves the identity,
	// and with ten Set leaves the old content, neither reporting an error. A bare pointer carries
	// no length, so the caller must provide nine floats.
	EXPECT_EQ(Matrix3(Floats(values, 8)), Matrix3::Identity);
	EXPECT_EQ(Matrix3(Floats(values, 9)), m);
	Matrix3 unchanged(9, 9, 9, 9, 9, 9, 9, 9, 9);
	unchanged.Set(Floats(values, 10));
	EXPECT_EQ(unchanged, Matrix3(9, 9, 9, 9, 9, 9, 9, 9, 9));
	Matrix3 from_pointer;
	from_pointer.Set(values);
	EXPECT_EQ(from_pointer, m);

	const Matrix4 big(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	// The last three values of the 4x4 matrix, its translation, are dropped.
	EXPECT_EQ(Matrix3(big), m);
}

TEST(Matrix3, ProductAppliesRightOperandFirst) {
	const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 10), b(2, 0, 1, -1, 3, 0, 0, 1, 4);
	const Vector3 v(0.5f, -2, 3);
	// (A·B)·v == A·(B·v), checked against a hand-rolled sum over the element reading.
	Matrix3 expected;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c) {
			float sum = 0;
			for (int k = 0; k < 3; ++k)
				sum += a.e[3 * r + k] * b.e[3 * k + c];
			expected.e[3 * r + c] = sum;
		}
	EXPECT_EQ(a * b, expected);
	ExpectNear((a * b) * v, a * (b * v), 1e-5f);
	// The side on which a Vector3 stands makes no difference: this is not a product with the
	// transposed matrix.
	EXPECT_EQ(v * a, a * v);

	// Rotating about Z by π/2 then scaling X by 2: (1, 0, 0) -> (0, 1, 0) -> (0, 1, 0).
	const Matrix3 rz = Matrix3::RotationMatrixZAxis(math::HalfPi);
	const Matrix3 sx = Matrix3::ScaleMatrix(Vector3(2, 1, 1));
	ExpectNear(sx * rz * Vector3(1, 0, 0), Vector3(0, 1, 0));
	ExpectNear(rz * sx * Vector3(1, 0, 0), Vector3(0, 2, 0));
}

TEST(Matrix3, AxisRotationsFollowTheLeftHandedFrame) {
	struct Case {
		Matrix3 m;
		Vector3 in, out;
	};
	const Case cases[] = {
	    {Matrix3::RotationMatrixXAxis(math::HalfPi), {0, 1, 0}, {0, 0, 1}},
	    {Matrix3::RotationMatrixYAxis(math::HalfPi), {0, 0, 1}, {1, 0, 0}},
	    {Matrix3::RotationMatrixZAxis(math::HalfPi), {1, 0, 0}, {0, 1, 0}},
	    {Matrix3::RotationMatrixYAxis(-math::HalfPi), {1, 0, 0}, {0, 0, 1}},
	    {Matrix3::RotationMatrixXAxis(math::Pi), {0, 1, 0}, {0, -1, 0}},
	};
	for (const Case &c : cases)
		ExpectNear(c.m * c.in, c.out);
	const float s = std::sin(0.3f), co = std::cos(0.3f);
	// Pins the sign of the sine: it is positive in the Z column, so a positive angle turns +Z
	// towards +X.
	ExpectElements(Matrix3::RotationMatrixYAxis(0.3f), {co, 0, s, 0, 1, 0, -s, 0, co});
}

TEST(Matrix3, TwoDimensionalTransforms) {
	const Matrix3 t = Matrix3::TranslationMatrix(Vector2(3, 4));
	EXPECT_EQ(Vector2(1, 1) * t, Vector2(4, 5));
	EXPECT_EQ(t.GetTranslation(), Vector3(3, 4, 1));
	// The third component is ignored and stored as 1, which lets points pick up the offset.
	EXPECT_EQ(Matrix3::TranslationMatrix(Vector3(3, 4, 99)), t);

	const Matrix3 r = Matrix3::RotationMatrix2D(math::HalfPi, Vector2(1, 1));
	// The point is (1, 0) away from the pivot (1, 1). A quarter turn makes that (0, 1), which
	// added back to the pivot gives (1, 2).
	const Vector2 moved = Vector2(2, 1) * r;
	EXPECT_NEAR(moved.x, 1, 1e-6f);
	EXPECT_NEAR(moved.y, 2, 1e-6f);
	const Vector2 pivot = Vector2(1, 1) * r;
	EXPECT_NEAR(pivot.x, 1, 1e-6f);
	EXPECT_NEAR(pivot.y, 1, 1e-6f);

	// The exact result is about (0, 1.414); integer vectors drop the fraction after the transform.
	EXPECT_EQ(iVector2(1, 1) * Matrix3::RotationMatrixZAxis(math::Pi / 4), iVector2(0, 1));
	EXPECT_EQ(iVector2(-3, 3) * Matrix3::ScaleMatrix(Vector2(0.5f, 0.5f)), iVector2(-1, 1)); // toward zero
	// Beyond the int range the result is the int minimum, never undefined.
	EXPECT_EQ(iVector2(1, 1) * Matrix3::ScaleMatrix(Vector2(3e9f, 1)), iVector2(INT32_MIN, 1));
	EXPECT_EQ(Vector2(3, -2) * Matrix3::ScaleMatrix(Vector2(2, 0.5f)), Vector2(6, -1));

	Matrix3 m;
	// In contrast to TranslationMatrix, this stores the third component as given, so e[8] becomes
	// 7 and no longer 1.
	m.SetTranslation(Vector3(5, 6, 7));
	ExpectElements(m, {1, 0, 5, 0, 1, 6, 0, 0, 7});
}

TEST(Matrix3, SpecialMatrices) {
	const Vector3 v(1, -2, 3), w(0.5f, 4, -1);
	// Note the order: the matrix of v times w gives w × v, the negative of v × w.
	ExpectNear(Matrix3::CrossProductMatrix(v) * w, w.Cross(v));
	ExpectElements(Matrix3::VectorMatrix(v), {1, -2, 3, 0, 0, 0, 0, 0, 0});
	ExpectElements(Matrix3::ScaleMatrix(Vector3(2, 3, 4)), {2, 0, 0, 0, 3, 0, 0, 0, 4});
}

TEST(Matrix3, DeterminantAndInverse) {
	const Matrix3 a(2, 0, 1, -1, 3, 0, 0, 1, 4);
	// Axes as columns: [[2, -1, 0], [0, 3, 1], [1, 0, 4]]: 2·12 + 1·(0 - 1) = 23.
	EXPECT_EQ(a.Det(), 23.f);
	Matrix3 inv;
	ASSERT_TRUE(a.Inverse(inv));
	const Matrix3 p = inv * a;
	ExpectElements(p, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f);

	// Scales that are powers of two have exact reciprocals, so no tolerance is needed.
	ASSERT_TRUE(Matrix3::ScaleMatrix(Vector3(2, 4, 8)).Inverse(inv));
	ExpectElements(inv, {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f});

	// Singular: false, and out holds the adjugate.
	const Matrix3 singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
	// The sevens must be overwritten: a failed inverse still writes to out, so a caller cannot
	// count on keeping the earlier value.
	Matrix3 out(7, 7, 7, 7, 7, 7, 7, 7, 7);
	EXPECT_FALSE(singular.Inverse(out));
	const float *e = singular.e;
	ExpectElements(out, {e[4] * e[8] - e[7] * e[5], e[7] * e[2] - e[8] * e[1], e[5] * e[1] - e[4] * e[2],
	                     e[6] * e[5] - e[8] * e[3], e[0] * e[8] - e[6] * e[2], e[3] * e[2] - e[0] * e[5],
	                     e[7] * e[3] - e[4] * e[6], e[6] * e[1] - e[7] * e[0], e[4] * e[0] - e[3] * e[1]});

	const Matrix3 t = Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9).Transposed();
	ExpectElements(t, {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(Matrix3, ScaleNormalisationAndOrthonormalisation) {
	Matrix3 m(3, 0, 4, 0, 0, 0, 0, 2, 0);
	// Scale is the length of each axis: (3, 0, 4) gives 5. The zero Y axis reports 0 and stays
	// zero when normalised, without a division by zero.
	EXPECT_EQ(m.GetScale(), Vector3(5, 0, 2));
	ExpectNear(m.Normalized().GetX(), Vector3(0.6f, 0, 0.8f));
	EXPECT_EQ(m.Normalized().GetY(), Vector3::Zero);
	// Axes are brought to unit length before scaling, so the new scale replaces the old one: (3,
	// 0, 4) / 5 · 10 = (6, 0, 8). A zero axis has no direction and cannot be given a length.
	m.SetScale(Vector3(10, 10, 1));
	ExpectNear(m.GetX(), Vector3(6, 0, 8), 1e-5f);
	EXPECT_EQ(m.GetY(), Vector3::Zero);
	ExpectNear(m.GetZ(), Vector3(0, 1, 0));

	// Zero Y axis: Z becomes zero, then Y; X stays normalised.
	const Matrix3 flat = Matrix3(Vector3(2, 0, 0), Vector3::Zero, Vector3(0, 0, 5)).Orthonormalized();
	EXPECT_EQ(flat.GetX(), Vector3(1, 0, 0));
	EXPECT_EQ(flat.GetY(), Vector3::Zero);
	EXPECT_EQ(flat.GetZ(), Vector3::Zero);

	// X keeps its direction, Y is made perpendicular to it, and Z is computed from the two. The
	// given Z of (9, 9, 9) has no influence on the result.
	const Matrix3 skewed(Vector3(2, 0.1f, 0), Vector3(0.3f, 3, 0.2f), Vector3(9, 9, 9));
	const Matrix3 o = skewed.Orthonormalized();
	ExpectNear(o.GetX(), Vector3(2, 0.1f, 0).Normalized());
	EXPECT_NEAR(o.GetX().Dot(o.GetY()), 0, 1e-6f);
	EXPECT_NEAR(o.GetY().Dot(o.GetZ()), 0, 1e-6f);
	EXPECT_NEAR(o.GetY().Len(), 1, 1e-6f);
	EXPECT_NEAR(o.Det(), 1, 1e-5f);
}

TEST(Matrix3, LookAt) {
	struct Case {
		Vector3 direction;
		Vector3 x, y, z;
	};
	// The length of the direction does not matter. Straight up is a case of its own, as its cross
	// product with a Y up vector would be zero, and a zero direction gives the identity.
	const Case cases[] = {
	    {{0, 5, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
	    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
	    {{0, 0, -2}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
	};
	for (const Case &c : cases) {
		const Matrix3 m = Matrix3::LookAt(c.direction);
		ExpectNear(m.GetX(), c.x);
		ExpectNear(m.GetY(), c.y);
		ExpectNear(m.GetZ(), c.z);
	}
	// +Z is turned onto the direction.
	const Vector3 d = Vector3(1, 2, -3);
	ExpectNear(Matrix3::LookAt(d) * Vector3::Front, d.Normalized());

	// With an up vector: Y is the normalised up, X = up × Z unnormalised.
	const Vector3 up(0, 2, 0);
	// Here X is (h, 0, -h), of unit length because up is perpendicular to the direction. With a
	// slanted up vector X would be shorter and Y would not be perpendicular to Z, so the result
	// need not be a pure rotation.
	const Matrix3 m = Matrix3::LookAt(Vector3(1, 0, 1), &up);
	const float h = 1 / std::sqrt(2.f);
	ExpectNear(m.GetZ(), Vector3(h, 0, h));
	ExpectNear(m.GetY(), Vector3(0, 1, 0));
	ExpectNear(m.GetX(), Vector3(0, 1, 0).Cross(Vector3(h, 0, h)));
}

TEST(Matrix3, ArithmeticAndEquality) {
	const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(a + a, a * 2);
	EXPECT_EQ(a - a, Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0));
	EXPECT_EQ((a / 4).e[1], 4 * 0.25f);
	Matrix3 b = a;
	// The literal rounds to the next float above 9, so equality is shown to have no tolerance.
	b.e[8] = 9.0000010f;
	EXPECT_FALSE(a == b);
}

} // namespace
