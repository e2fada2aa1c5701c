/*
 * Checks affine 3×4 matrices: layout, products, vector and array transforms, builders,
 * decomposition, inversion and blending. The twelve floats lie in e as three lines of four with
 * the translation in each line's last slot, while the constructor takes one axis at a time. A row
 * vector times a product passes through the right factor first, and the product and builder tests
 * rest on that rule. The tests share the constant kSample and change just their own locals, so
 * their order does not matter.
 */
#include "engine/math/matrix4.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace vx;
using namespace vx::test;

namespace {

// Second formulation of the product: full 4×4 matrices with the last line written out.
Matrix4 ProductAsSquareMatrices(const Matrix4 &a, const Matrix4 &b) {
	float sa[4][4] = {}, sb[4][4] = {};
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 4; ++c) {
			sa[r][c] = a.e[4 * r + c];
			sb[r][c] = b.e[4 * r + c];
		}
	// The implied fourth line is 0 0 0 1. Without this 1 in sb, a's translation would drop out of
	// the product.
	sa[3][3] = sb[3][3] = 1;
	Matrix4 d;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 4; ++c)
			d.e[4 * r + c] = sa[r][0] * sb[0][c] + sa[r][1] * sb[1][c] + sa[r][2] * sb[2][c] + sa[r][3] * sb[3][c];
	return d;
}

// Position, angles and scale differ on each axis, so a swapped axis or a wrong order of steps
// changes the result.
const Matrix4 kSample =
    Matrix4::TransformationMatrix(Vector3(1, -2, 3), Vector3(0.3f, -0.5f, 1.2f), Vector3(2, 0.5f, 3));

TEST(Matrix4, ConstructionAndAccessors) {
	const Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	// The arguments come axis by axis but are stored across: 1, 2, 3 land in e[0], e[4], e[8], and
	// the translation 10, 11, 12 in e[3], e[7], e[11].
	const float expected[12] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
	EXPECT_EQ(std::memcmp(m.e, expected, sizeof expected), 0);
	EXPECT_EQ(m.GetRow(0), Vector3(1, 2, 3));
	EXPECT_EQ(m.GetRow(3), Vector3(10, 11, 12));
	EXPECT_EQ(m.GetTranslation(), Vector3(10, 11, 12));
	const Vector4 column = m.GetColumn(0);
	// Vector4 equality leaves w out: the column is (1, 4, 7, 10) and still equals a vector whose w
	// is 0. Hence the separate check of w.
	EXPECT_EQ(column, Vector4(1, 4, 7, 0));
	EXPECT_EQ(column.w, 10.f);
	EXPECT_EQ(Vector3(0, 0, 0) * m, Vector3(10, 11, 12));
	EXPECT_EQ(Vector3(1, 0, 0) * m, Vector3(11, 13, 15)); // X axis plus translation

	const float values[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
	EXPECT_EQ(Matrix4(Floats(values, 11)), Matrix4::Identity);
	EXPECT_EQ(Matrix4(Floats(values, 12)), m);
	Matrix4 kept(m);
	kept.Set(Floats(values, 13));
	EXPECT_EQ(kept, m);
	Matrix4 from_pointer;
	from_pointer.Set(values);
	EXPECT_EQ(from_pointer, m);
	EXPECT_EQ(Matrix4(), Matrix4(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));

	Matrix4 s;
	// A column is one stored line, so column 2 fills e[8] to e[11] and its w becomes the Z
	// translation. e[11] is checked before SetTranslation overwrites it.
	s.SetColumn(2, Vector4(1, 2, 3, 4));
	EXPECT_EQ(s.e[8], 1.f);
	EXPECT_EQ(s.e[11], 4.f);
	s.SetTranslation(Vector3(7, 8, 9));
	EXPECT_EQ(s.e[3], 7.f);
	EXPECT_EQ(s.e[7], 8.f);

	const Matrix4 from3(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
	EXPECT_EQ(from3, Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0));
	EXPECT_EQ(Matrix3(from3), Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(Matrix4, ProductAppliesRightOperandFirst) {
	const Matrix4 a = Matrix4::TranslationMatrix(Vector3(1, 0, 0));
	const Matrix4 b = Matrix4::ScaleMatrix(Vector3(2, 2, 2));
	// a * b scales first and then moves: 1·2 + 1 = 3. The reverse product moves first: (1 + 1)·2 =
	// 4.
	EXPECT_EQ(Vector3(1, 0, 0) * (a * b), Vector3(3, 0, 0));
	EXPECT_EQ(Vector3(1, 0, 0) * (b * a), Vector3(4, 0, 0));

	const Matrix4 c(0.5f, -1, 2, 3, 0.25f, 1, -2, 4, 8, 1, 2, 3);
	// Matrix equality has no tolerance, so the product has to round like the reference formula.
	EXPECT_EQ(kSample * c, ProductAsSquareMatrices(kSample, c));
	EXPECT_EQ(c * kSample, ProductAsSquareMatrices(c, kSample));
	const Vector3 v(0.7f, -1.1f, 2.3f);
	ExpectNear(v * (kSample * c), (v * c) * kSample, 1e-4f);
}

TEST(Matrix4, VectorTransforms) {
	const Vector4 w = Vector4(1, 2, 3, 0) * kSample; // a direction: no translation
	const Vector3 rotated = Vector3(1, 2, 3) * kSample - kSample.GetTranslation();
	ExpectNear(Vector3(w), rotated);
	EXPECT_EQ(w.w, 0.f);
	EXPECT_EQ((Vector4(1, 2, 3, 5) * Matrix4::Identity).w, 5.f);

	Vector3 in_place(1, 2, 3);
	in_place.Transform(kSample);
	EXPECT_TRUE(SameBits(in_place, Vector3(1, 2, 3) * kSample));
}

TEST(Matrix4, ArrayTransformsMatchPerVectorArithmeticBitForBit) {
	// The counts include zero and lie on and around multiples of four, so full groups and
	// leftovers are both covered if the work is done in groups.
	for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 12u, 17u}) {
		SCOPED_TRACE(count);
		std::vector<Vector3> in(count + 1), out(count + 1, Vector3(-7, -7, -7));
		for (uint32_t i = 0; i < count; ++i)
			in[i] = Vector3(0.1f * float(i) - 1.3f, 2.7f / float(i + 1), -0.33f * float(i * i));
		kSample.Transform(out.data(), in.data(), count);
		for (uint32_t i = 0; i < count; ++i)
			EXPECT_TRUE(SameBits(out[i], in[i] * kSample)) << i;
		EXPECT_EQ(out[count], Vector3(-7, -7, -7)); // nothing written past count

		// Rotate applies the 3×3 part, scale included, and leaves out the translation.
		kSample.Rotate(out.data(), in.data(), count);
		for (uint32_t i = 0; i < count; ++i)
			EXPECT_TRUE(SameBits(out[i], Matrix3(kSample) * in[i])) << i;

		std::vector<Vector3> same = in;
		// Source and target are one array, so each input has to be read before its slot is
		// overwritten; in keeps the original values.
		kSample.Transform(same.data(), same.data(), count);
		for (uint32_t i = 0; i < count; ++i)
			EXPECT_TRUE(SameBits(same[i], in[i] * kSample)) << i;
	}
	Vector3 one(1, 2, 3), rotated;
	kSample.Rotate(&rotated, &one);
	EXPECT_TRUE(SameBits(rotated, Matrix3(kSample) * one));
}

TEST(Matrix4, BuildersComposeTranslationRotationScale) {
	const Vector3 p(5, 6, 7);
	const Matrix4 t = Matrix4::TransformationMatrix(p, Vector3::Zero, Vector3(2, 3, 4));
	EXPECT_EQ(t.e[0], 2.f);
	EXPECT_EQ(t.e[5], 3.f);
	EXPECT_EQ(t.e[10], 4.f);
	EXPECT_EQ(t.GetTranslation(), p);
	EXPECT_EQ(Vector3(1, 1, 1) * t, p + Vector3(2, 3, 4));

	// T·R·S as a product of the single builders.
	const Vector3 angles(0.3f, -0.5f, 1.2f), scale(2, 0.5f, 3);
	const Matrix4 trs =
	    Matrix4::TranslationMatrix(Vector3(1, -2, 3)) * Matrix4::RotationMatrix(angles) * Matrix4::ScaleMatrix(scale);
	// The right factor acts first, so the product scales, then turns, then moves. The one-step
	// builder has to match it exactly.
	EXPECT_EQ(kSample, trs);
	EXPECT_EQ(Matrix4::TransformationMatrix(Vector3(1, -2, 3), Matrix3::FromEuler(angles), scale), kSample);
	EXPECT_EQ(Matrix3(Matrix4::RotationMatrix(angles, math::RotationOrderXYZ)),
	          Matrix3::FromEuler(angles, math::RotationOrderXYZ));
	EXPECT_EQ(Matrix4::RotationMatrix(angles).GetTranslation(), Vector3::Zero);
}

TEST(Matrix4, ScaleAndDecomposition) {
	Vector3 position, scale, angles;
	Matrix3 rotation;
	kSample.Decompose(&position, &scale, &rotation);
	ExpectNear(position, Vector3(1, -2, 3), 0);
	ExpectNear(scale, Vector3(2, 0.5f, 3));
	const Matrix3 expected = Matrix3::FromEuler(0.3f, -0.5f, 1.2f);
	for (int i = 0; i < 9; ++i)
		EXPECT_NEAR(rotation.e[i], expected.e[i], 1e-6f);
	// Null outputs are skipped, so the angles can be fetched alone. The order has to match the one
	// used to build the matrix.
	kSample.Decompose(nullptr, nullptr, &angles, math::RotationOrderYXZ);
	ExpectNear(angles, Vector3(0.3f, -0.5f, 1.2f));
	ExpectNear(kSample.GetRotation(), Vector3(0.3f, -0.5f, 1.2f));
	kSample.Decompose(nullptr, nullptr, static_cast<Matrix3 *>(nullptr));

	// Mirrored: a negative X scale and a proper rotation.
	Matrix4::ScaleMatrix(Vector3(-1, 1, 1)).Decompose(&position, &scale, &rotation);
	EXPECT_EQ(scale, Vector3(-1, 1, 1));
	EXPECT_EQ(rotation, Matrix3::Identity);

	// A zero axis is replaced by its unit axis.
	Matrix4::ScaleMatrix(Vector3(2, 0, 3)).Decompose(nullptr, &scale, &rotation);
	EXPECT_EQ(scale, Vector3(2, 0, 3));
	EXPECT_EQ(rotation, Matrix3::Identity);
	EXPECT_EQ(Matrix4::ScaleMatrix(Vector3::Zero).GetRotationMatrix(), Matrix3::Identity);

	Matrix4 m = kSample;
	m.SetScale(Vector3(1, 1, 1));
	ExpectNear(m.GetScale(), Vector3(1, 1, 1));
	ExpectNear(m.GetTranslation(), kSample.GetTranslation(), 0);
	Matrix4 flat = Matrix4::ScaleMatrix(Vector3(3, 0, 4));
	// A zero axis has no direction to stretch, so Y stays zero while X goes from 3 to 2 and Z from
	// 4 to 2.
	flat.SetScale(Vector3(2, 2, 2));
	EXPECT_EQ(flat.GetY(), Vector3::Zero);
	EXPECT_EQ(flat.GetScale(), Vector3(2, 0, 2));
}

TEST(Matrix4, FastInverse) {
	const Matrix4 ts = Matrix4::TranslationMatrix(Vector3(3, -4, 5)) * Matrix4::ScaleMatrix(Vector3(2, 2, 2));
	const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5f, 9}};
	for (const Vector3 &p : points) {
		// For (1, 2, 3), ts gives (2, 4, 6) + (3, -4, 5) = (5, 0, 11); the inverse has to undo the
		// move before the scale.
		ExpectNear((p * ts) * ts.InversedFast(), p);
		ExpectNear((p * kSample) * kSample.InversedFast(), p, 1e-4f);
	}
	ExpectNear(kSample.InversedFast() * kSample, Matrix4::Identity);
}

TEST(Matrix4, OrthonormalisationAndLookAt) {
	const Matrix4 o = kSample.Orthonormalized();
	ExpectNear(o.GetScale(), Vector3(1, 1, 1));
	EXPECT_EQ(o.GetTranslation(), kSample.GetTranslation());
	ExpectNear(o.GetX(), kSample.GetX().Normalized(), 1e-6f);

	Matrix4 at = Matrix4::TransformationMatrix(Vector3(1, 2, 3), Vector3(0.2f, 0.4f, 0), Vector3(2, 2, 2));
	// The argument is a target point, not a direction: (1, 2, 10) - (1, 2, 3) points along +Z. The
	// old turn is dropped, while position and scale stay.
	const Matrix4 looking = at.LookAt(Vector3(1, 2, 10));
	EXPECT_EQ(looking.GetTranslation(), Vector3(1, 2, 3));
	ExpectNear(looking.GetScale(), Vector3(2, 2, 2));
	ExpectNear(looking.GetZ(), Vector3(0, 0, 2));
	ExpectNear(looking.GetX(), Vector3(2, 0, 0));

	const Vector3 up(0, 1, 0);
	const Matrix4 with_up = Matrix4().LookAt(Vector3(5, 0, 0), &up);
	ExpectNear(with_up.GetZ(), Vector3(1, 0, 0));
	// X is up × Z, here (0, 1, 0) × (1, 0, 0) = (0, 0, -1); swapping the factors would flip it.
	ExpectNear(with_up.GetX(), up.Cross(Vector3(1, 0, 0)));
}

TEST(Matrix4, Interpolation) {
	const Matrix4 a = Matrix4::TransformationMatrix(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1));
	const Matrix4 b = Matrix4::TransformationMatrix(Vector3(2, 4, 6), Vector3(0, math::HalfPi, 0), Vector3(3, 3, 3));

	ExpectNear(Matrix4::LerpAsOrthonormalBase(kSample, b, 0), kSample);
	ExpectNear(Matrix4::LerpAsOrthonormalBase(a, kSample, 1), kSample);

	const Matrix4 half = Matrix4::LerpAsOrthonormalBase(a, b, 0.5f);
	const Matrix4 expected =
	    Matrix4::TransformationMatrix(Vector3(1, 2, 3), Vector3(0, math::HalfPi / 2, 0), Vector3(2, 2, 2));
	ExpectNear(half, expected);

	// With the flag set the twelve floats are averaged one by one, so axes can shrink: e[0]
	// becomes about 0.5, where the blend above gives 2·cos 45°, about 1.41.
	const Matrix4 mean = Matrix4::LerpAsOrthonormalBase(a, b, 0.5f, true);
	for (int i = 0; i < 12; ++i)
		EXPECT_EQ(mean.e[i], a.e[i] + (b.e[i] - a.e[i]) * 0.5f);
}

TEST(Matrix4, ArithmeticAndEquality) {
	const Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	EXPECT_EQ(m * 2, m + m);
	EXPECT_EQ((m * 2).GetTranslation(), Vector3(20, 22, 24)); // translation scaled too
	Matrix4 n = m;
	n.e[11] = std::nextafter(n.e[11], 100.f);
	EXPECT_FALSE(m == n);
}

} // namespace
