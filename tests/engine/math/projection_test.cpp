/*
 * Checks 4×4 matrices and the projections built from them. Clip sends a point through
 * TransformPoints with w taken as 1 and returns the clip vector before any divide by w, which the
 * projection tests then compare with hand-worked values. FromRows fills e line by line, while
 * Matrix44::Set takes its arguments the other way round, so the two are not interchangeable. The
 * array test ties Transform to written-out arithmetic, and then TransformPoints to Transform.
 */
#include "engine/math/matrix44.h"
#include "engine/math/projection.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace vx;
using namespace vx::test;

namespace {

Vector4 Clip(const Matrix44 &m, const Vector3 &p) {
	Vector4 out;
	m.TransformPoints(&out, &p, 1);
	return out;
}

// Taking the array by reference fixes its size at 4×4, so a wrong shape does not compile. rows[r]
// becomes the stored line e[4r] to e[4r + 3].
Matrix44 FromRows(const float (&rows)[4][4]) {
	Matrix44 m;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			m.e[4 * r + c] = rows[r][c];
	return m;
}

TEST(Matrix44, SetFillsAccessorRowsAndAccessorsUseEngineNaming) {
	Matrix44 m;
	// The second argument lands in e[4], not e[1]: an accessor row is spread over the four stored
	// lines, and an accessor column is one line.
	m.Set(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
	EXPECT_EQ(m.e[4], 1.f);
	EXPECT_EQ(m.e[1], 4.f);
	EXPECT_EQ(m.e[15], 15.f);
	const Vector4 column = m.GetColumn(0);
	EXPECT_EQ(column, Vector4(0, 4, 8, 0));
	EXPECT_EQ(column.w, 12.f);
	const Vector4 row = m.GetRow(1);
	EXPECT_EQ(row, Vector4(4, 5, 6, 0));
	EXPECT_EQ(row.w, 7.f);
	m.SetRow(2, Vector4(-1, -2, -3, -4));
	EXPECT_EQ(m.e[2], -1.f);
	// Row 2 ends in e[14]. It is read before SetColumn(3) overwrites e[12] to e[15].
	EXPECT_EQ(m.e[14], -4.f);
	m.SetColumn(3, Vector4(9, 9, 9, 9));
	EXPECT_EQ(m.e[12], 9.f);

	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(Matrix44::Identity.e[i], i % 5 == 0 ? 1.f : 0.f);
}

TEST(Matrix44, ProductWithAffineMatrixAppliesItFirst) {
	const Matrix4 identity_product_source = Matrix4::TransformationMatrix(Vector3(1, 2, 3), Vector3(0.1f, 0.2f, 0.3f));
	const Matrix44 im = Matrix44::Identity * identity_product_source;
	for (int i = 0; i < 12; ++i)
		EXPECT_EQ(im.e[i], identity_product_source.e[i]);
	// Vector4 equality ignores w, so this covers the three zeros and e[15] is checked by itself.
	EXPECT_EQ(im.GetColumn(3), Vector4(0, 0, 0, 0));
	EXPECT_EQ(im.e[15], 1.f);

	const Matrix44 p = ComputePerspectiveProjectionMatrix(0.5f, 50, 1.3f, Vector2(1.5f, 1));
	const Matrix44 pv = p * identity_product_source;
	// The affine matrix moves the point before the projection sees it: p * M applied to v equals p
	// applied to v * M.
	for (const Vector3 &v : {Vector3(0, 0, 1), Vector3(1, -2, 3), Vector3(-4, 0.5f, 7)})
		ExpectNear(Clip(pv, v), Clip(p, v * identity_product_source), 1e-4f);
}

TEST(Matrix44, Inverse) {
	Matrix44 out = Matrix44::Identity;
	ASSERT_TRUE(Matrix44::Identity.Inverse(out));
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(out.e[i], Matrix44::Identity.e[i]);

	const Matrix44 m = FromRows({{2, 0, 1, 3}, {-1, 3, 0, 1}, {0, 1, 4, -2}, {1, 0, 0, 1}});
	// ASSERT stops the test here on failure, since out would then hold no inverse to multiply.
	ASSERT_TRUE(m.Inverse(out));
	// out·m = I, multiplied out by hand.
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) {
			float sum = 0;
			for (int k = 0; k < 4; ++k)
				sum += out.e[4 * r + k] * m.e[4 * k + c];
			EXPECT_NEAR(sum, r == c ? 1.f : 0.f, 1e-5f) << r << "," << c;
		}

	// A zero row: false and out untouched.
	Matrix44 untouched;
	// The sevens mark the target, so a partial write before the failure is noticed would show.
	untouched.Set(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
	const Matrix44 singular = FromRows({{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {1, 1, 1, 1}});
	EXPECT_FALSE(singular.Inverse(untouched));
	for (float v : untouched.e)
		EXPECT_EQ(v, 7.f);
}

TEST(Matrix44, ArrayTransformsMatchPerVectorArithmeticBitForBit) {
	const Matrix44 m =
	    FromRows({{0.5f, -1, 2, 3}, {1.25f, 0.1f, -0.7f, 2}, {0.3f, 0.3f, 1.1f, -1}, {0.2f, 0, 1, 0.5f}});
	for (uint32_t count : {0u, 1u, 4u, 5u, 8u, 11u, 16u}) {
		SCOPED_TRACE(count);
		std::vector<Vector4> in(count), out(count + 1, Vector4(-7, -7, -7, -7)), points_out(count + 1);
		std::vector<Vector3> points(count);
		for (uint32_t i = 0; i < count; ++i) {
			// The last term gives w the values 0.5, 1.5 and 2.5, so taking w as 1 by mistake
			// changes the result.
			in[i] = Vector4(0.3f * float(i), -1.7f / float(i + 1), 2.5f - float(i), 0.5f + float(i % 3));
			points[i] = Vector3(in[i]);
		}
		m.Transform(out.data(), in.data(), count);
		m.TransformPoints(points_out.data(), points.data(), count);
		for (uint32_t i = 0; i < count; ++i) {
			const Vector4 &v = in[i];
			const float *e = m.e;
			// The terms are added from left to right; another order could round differently and
			// fail the bit comparison.
			const Vector4 expected(e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3] * v.w,
			                       e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7] * v.w,
			                       e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11] * v.w,
			                       e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15] * v.w);
			EXPECT_TRUE(SameBits(out[i], expected)) << i;
			Vector4 as_point = v;
			// TransformPoints has to match Transform with w = 1, whatever w the source vector had.
			as_point.w = 1;
			Vector4 expected_point;
			m.Transform(&expected_point, &as_point, 1);
			EXPECT_TRUE(SameBits(points_out[i], expected_point)) << i;
		}
		EXPECT_EQ(out[count].w, -7.f);
	}
}

TEST(Projection, PerspectiveDepthRunsFromZeroToOne) {
	const Matrix44 p = ComputePerspectiveProjectionMatrix(1, 100, 1, Vector2(1, 1));
	struct Case {
		Vector3 in;
		Vector4 clip;
	};
	// The clip w equals the input depth, and clip z runs from 0 at near to far at far, so z / w
	// goes from 0 to 1: at depth 100 it is 100 / 100.
	const Case cases[] = {
	    {{0, 0, 1}, {0, 0, 0, 1}},
	    {{0, 0, 100}, {0, 0, 100, 100}},
	    {{1, 1, 1}, {1, 1, 0, 1}},
	    {{2, -3, 100}, {2, -3, 100, 100}},
	};
	for (const Case &c : cases)
		ExpectNear(Clip(p, c.in), c.clip, 1e-4f);
	// Halfway in depth after the divide lies at 2·near·far/(near+far).
	const Vector4 mid = Clip(p, Vector3(0, 0, 200.f / 101.f));
	EXPECT_NEAR(mid.z / mid.w, 0.5f, 1e-6f);

	const Matrix44 wide = ComputePerspectiveProjectionMatrix(0.1f, 10, 2, Vector2(2, 1));
	// Zoom is divided by the aspect on each axis: 2 / 2 = 1 for X and 2 / 1 = 2 for Y. The 1 in
	// e[14] copies depth into w.
	EXPECT_EQ(wide.e[0], 1.f);
	EXPECT_EQ(wide.e[5], 2.f);
	EXPECT_EQ(wide.e[14], 1.f);
	EXPECT_EQ(wide.e[15], 0.f);
	// At depth near, e[10]·near + e[11] has to cancel to 0.
	EXPECT_EQ(wide.e[11], -(wide.e[10] * 0.1f));
}

TEST(Projection, OrthographicMapsTheBoxToClipSpace) {
	const Matrix44 o = ComputeOrthographicProjectionMatrix(0, 10, 2, Vector2(1, 1));
	ExpectNear(Clip(o, Vector3(1, -1, 10)), Vector4(1, -1, 1, 1));
	ExpectNear(Clip(o, Vector3(0, 0, 0)), Vector4(0, 0, 0, 1));
	const Matrix44 wide = ComputeOrthographicProjectionMatrix(2, 6, 4, Vector2(2, 1));
	// The third argument is a full extent, scaled by the aspect: X reaches 4·2 / 2 = 4 and Y
	// reaches 4·1 / 2 = 2. Depths 2 and 6 map to 0 and 1.
	ExpectNear(Clip(wide, Vector3(4, 2, 2)), Vector4(1, 1, 0, 1));
	ExpectNear(Clip(wide, Vector3(-4, -2, 6)), Vector4(-1, -1, 1, 1));
}

TEST(Projection, ZoomAndFieldOfView) {
	EXPECT_NEAR(FovToZoomFactor(math::HalfPi), 1, 1e-6f);
	// Zoom is 1 / tan(fov / 2), which has no finite value at 0, so the angle is held at about
	// 0.001745 or more. Negative angles and NaN end at the same limit.
	EXPECT_NEAR(FovToZoomFactor(0), 1145.9f, 0.1f);
	EXPECT_EQ(FovToZoomFactor(0), FovToZoomFactor(-3));
	EXPECT_EQ(FovToZoomFactor(0), FovToZoomFactor(std::nanf("")));
	EXPECT_NEAR(FovToZoomFactor(4), 0.00087f, 0.00001f);
	// The upper limit lies equally far below Pi, so 4 and 3.1398473 give the same zoom.
	EXPECT_EQ(FovToZoomFactor(4), FovToZoomFactor(3.1398473f));
	EXPECT_NEAR(ZoomFactorToFov(FovToZoomFactor(1)), 1, 1e-6f);
	EXPECT_NEAR(ZoomFactorToFov(1), math::HalfPi, 1e-6f);
}

} // namespace
