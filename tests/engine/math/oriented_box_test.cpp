#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/oriented_box.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vx::Matrix3;
using vx::Matrix4;
using vx::MinMax;
using vx::OBB;
using vx::Vector3;
using vx::test::ExpectSame;

void ExpectMatrix(const Matrix3 &m, const Matrix3 &expected) {
	for (int i = 0; i < 9; ++i)
		EXPECT_EQ(m.e[i], expected.e[i]) << "e" << i;
}

// Quarter turns written with exact zeros: about Z (+X onto +Y) and about Y (+Z onto +X).
const Matrix3 turn_z(0, 1, 0, -1, 0, 0, 0, 0, 1);
const Matrix3 turn_y(0, 0, -1, 0, 1, 0, 1, 0, 0);

TEST(OBB, Construction) {
	const OBB empty;
	ExpectMatrix(empty.rotation, Matrix3::Identity);

	const OBB plain({1, 2, 3}, {4, 5, 6});
	ExpectSame(plain.position, {1, 2, 3});
	ExpectSame(plain.scale, {4, 5, 6});
	ExpectMatrix(plain.rotation, Matrix3::Identity);

	const OBB turned({1, 2, 3}, {4, 5, 6}, &turn_z);
	ExpectMatrix(turned.rotation, turn_z);
}

TEST(OBB, FromMinMaxAndBack) {
	const MinMax boxes[] = {
	    {{0, -1, -2}, {2, 3, 4}},
	    {{-10, 0.5f, 7}, {-9, 0.75f, 7}}, // flat on Z
	    {{3, 3, 3}, {3, 3, 3}},           // a point
	};
	for (const MinMax &box : boxes) {
		const OBB obb = vx::OBBFromMinMax(box);
		ExpectSame(obb.position, (box.mn + box.mx) * 0.5f);
		ExpectSame(obb.scale, box.mx - box.mn);
		ExpectMatrix(obb.rotation, Matrix3::Identity);

		const MinMax back = vx::MinMaxFromOBB(obb);
		ExpectSame(back.mn, box.mn);
		ExpectSame(back.mx, box.mx);
	}
}

TEST(OBB, MinMaxAroundARotatedBox) {
	// Size (2, 4, 6) turned a quarter about Z: the X and Y extents swap.
	const MinMax quarter = vx::MinMaxFromOBB(OBB({10, 0, 0}, {2, 4, 6}, &turn_z));
	ExpectSame(quarter.mn, {8, -1, -3});
	ExpectSame(quarter.mx, {12, 1, 3});

	// A unit cube turned 45° about Y reaches sqrt(2)/2 along X and Z.
	const Matrix3 eighth = Matrix3::RotationMatrixYAxis(0.78539816f);
	const MinMax diagonal = vx::MinMaxFromOBB(OBB({0, 0, 0}, {1, 1, 1}, &eighth));
	const float h = std::sqrt(2.f) / 2;
	EXPECT_NEAR(diagonal.mx.x, h, 1e-6f);
	EXPECT_NEAR(diagonal.mx.y, 0.5f, 1e-6f);
	EXPECT_NEAR(diagonal.mx.z, h, 1e-6f);
	EXPECT_NEAR(diagonal.mn.x, -h, 1e-6f);
	EXPECT_NEAR(diagonal.mn.y, -0.5f, 1e-6f);
	EXPECT_NEAR(diagonal.mn.z, -h, 1e-6f);

	// A box long on its own X, turned so that X points along (1, 1, 0)/sqrt(2): every corner
	// must lie inside the result, which only the largest offset per axis guarantees.
	const Matrix3 tilt = Matrix3::RotationMatrixZAxis(0.78539816f);
	const OBB long_box({0, 0, 0}, {10, 1, 2}, &tilt);
	const MinMax around = vx::MinMaxFromOBB(long_box);
	const float reach = (5.f + 0.5f) * h;
	EXPECT_NEAR(around.mx.x, reach, 1e-5f);
	EXPECT_NEAR(around.mx.y, reach, 1e-5f);
	EXPECT_NEAR(around.mx.z, 1.f, 1e-6f);
}

TEST(OBB, TransformMovesTheCentreAndTurnsTheAxes) {
	const OBB box({1, 2, 3}, {2, 4, 6}, &turn_z);

	// Translation: only the centre moves.
	OBB moved = box;
	moved.Transform(Matrix4(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0));
	ExpectSame(moved.position, {2, 2, 3});
	ExpectSame(moved.scale, {2, 4, 6});
	ExpectMatrix(moved.rotation, turn_z);

	// Turn about Y, then move: the centre turns too, and the turn goes in front of the rotation.
	const Matrix4 m(0, 0, -1, 0, 1, 0, 1, 0, 0, 10, 20, 30);
	const OBB turned = box.Transformed(m);
	ExpectSame(turned.position, {13, 22, 29});
	ExpectSame(turned.scale, {2, 4, 6});
	ExpectMatrix(turned.rotation, turn_y * turn_z);
	ExpectSame(box.position, {1, 2, 3}); // Transformed leaves the original

	// A scaling matrix puts its scale into the rotation's axes, not into scale.
	OBB scaled({1, 1, 1}, {2, 4, 6});
	scaled.Transform(Matrix4(2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0));
	ExpectSame(scaled.position, {2, 3, 4});
	ExpectSame(scaled.scale, {2, 4, 6});
	ExpectMatrix(scaled.rotation, Matrix3(2, 0, 0, 0, 3, 0, 0, 0, 4));
}

} // namespace
