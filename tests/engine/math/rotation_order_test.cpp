/*
 * Checks the conversions between three angles and a 3×3 matrix under each rotation order.
 * ComposeByLetters builds the same rotation from single-axis matrices and so fixes what FromEuler
 * must return; ToEuler is then tested as its inverse by round trips. Angles are in radians, and x,
 * y and z are the turns about those axes whatever the order. Values outside the named orders are
 * tested too, because the two directions treat them differently.
 */
#include "engine/math/matrix3.h"
#include "engine/math/rotation_order.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vx;
using namespace vx::test;
using namespace vx::math;

namespace {

// RotationOrderXY is left out: its extraction returns 0 for z, so a round trip could not restore
// three angles.
const RotationOrder kThreeAxisOrders[] = {RotationOrderZYX, RotationOrderYZX, RotationOrderZXY,
                                          RotationOrderXZY, RotationOrderYXZ, RotationOrderXYZ};

// Second formulation: the order's letters as a product of single-axis matrices.
Matrix3 ComposeByLetters(const char *letters, const Vector3 &angles) {
	// The product starts from the default matrix, which has to be the identity. Each factor is
	// appended on the right, so the last letter acts on a vector first: "YXZ" turns about Z, then
	// X, then Y.
	Matrix3 m;
	for (const char *c = letters; *c; ++c) {
		// Any letter other than X and Y is taken as Z, so the strings must hold only these
		// capitals.
		if (*c == 'X')
			m = m * Matrix3::RotationMatrixXAxis(angles.x);
		else if (*c == 'Y')
			m = m * Matrix3::RotationMatrixYAxis(angles.y);
		else
			m = m * Matrix3::RotationMatrixZAxis(angles.z);
	}
	return m;
}

TEST(RotationOrder, FromEulerIsTheProductOfTheNamedOrder) {
	const struct {
		RotationOrder order;
		const char *letters;
	} orders[] = {
	    {RotationOrderZYX, "ZYX"}, {RotationOrderYZX, "YZX"}, {RotationOrderZXY, "ZXY"}, {RotationOrderXZY, "XZY"},
	    {RotationOrderYXZ, "YXZ"}, {RotationOrderXYZ, "XYZ"}, {RotationOrderXY, "XY"},
	};
	// Angles beyond ±π/2 are fine here, since composing has no range limit; only the extraction
	// needs the middle angle limited.
	const Vector3 angles[] = {{0.3f, -0.5f, 1.2f}, {-2.8f, 1.4f, 0.1f}, {3.0f, -3.0f, -1.9f}};
	for (const auto &o : orders)
		for (const Vector3 &a : angles) {
			SCOPED_TRACE(o.letters);
			// For "XY" no Z matrix enters the product, so this also shows that FromEuler ignores
			// the z angle in that order.
			ExpectNear(Matrix3::FromEuler(a, o.order), ComposeByLetters(o.letters, a), 1e-6f);
			EXPECT_EQ(Matrix3::FromEuler(a.x, a.y, a.z, o.order), Matrix3::FromEuler(a, o.order));
		}
	EXPECT_EQ(RotationOrder_Default, RotationOrderYXZ);
	EXPECT_EQ(Matrix3::FromEuler(0.3f, -0.5f, 1.2f), Matrix3::FromEuler(0.3f, -0.5f, 1.2f, RotationOrderYXZ));
}

TEST(RotationOrder, ZeroAnglesAndUnknownOrdersGiveTheIdentity) {
	for (int order = 0; order <= 6; ++order)
		EXPECT_EQ(Matrix3::FromEuler(0, 0, 0, RotationOrder(order)), Matrix3::Identity);
	// Non-zero angles are needed to show that FromEuler ignores them for an unknown order. It does
	// not fall back to the default order as ToEuler does.
	EXPECT_EQ(Matrix3::FromEuler(1, 2, 3, RotationOrder(7)), Matrix3::Identity);
	EXPECT_EQ(Matrix3::FromEuler(1, 2, 3, RotationOrder(200)), Matrix3::Identity);
}

// Right-angle turns can be followed by hand, so they fix the direction of each turn. The
// comparison with ComposeByLetters cannot do that, because a shared sign error in the axis
// matrices could cancel out.
TEST(RotationOrder, DefaultOrderRotatesAboutZThenXThenY) {
	// Y by π/2 turns +Z onto +X; X by π/2 turns +Y onto +Z.
	ExpectNear(Matrix3::FromEuler(0, math::HalfPi, 0) * Vector3::Front, Vector3::Right, 1e-6f);
	ExpectNear(Matrix3::FromEuler(math::HalfPi, 0, 0) * Vector3::Up, Vector3::Front, 1e-6f);
	// +X: about Z by π/2 -> +Y, about X by π/2 -> +Z, about Y by π/2 -> +X.
	ExpectNear(Matrix3::FromEuler(math::HalfPi, math::HalfPi, math::HalfPi) * Vector3::Right, Vector3::Right, 1e-6f);
	// XYZ: +X about Z -> +Y, about Y stays, about X -> +Z.
	ExpectNear(Matrix3::FromEuler(math::HalfPi, math::HalfPi, math::HalfPi, RotationOrderXYZ) * Vector3::Right,
	           Vector3::Front, 1e-6f);
}

TEST(RotationOrder, ToEulerInvertsFromEulerForEveryOrder) {
	const Vector3 angles[] = {
	    {0.3f, -0.5f, 1.2f}, {-0.3f, 0.5f, -1.2f}, {1.1f, 1.3f, -2.9f}, {-1.4f, -0.2f, 3.0f}, {0, 0, 0},
	};
	for (RotationOrder order : kThreeAxisOrders)
		for (const Vector3 &a : angles) {
			SCOPED_TRACE(int(order));
			// Keep the middle angle inside (-π/2, π/2), where the extraction is unique.
			Vector3 in = a;
			// The middle angle belongs to the middle letter of the order: y for ZYX and XYZ, x for
			// ZXY and YXZ, z for YZX and XZY.
			float *middle = order == RotationOrderZYX || order == RotationOrderXYZ   ? &in.y
			                : order == RotationOrderZXY || order == RotationOrderYXZ ? &in.x
			                                                                         : &in.z;
			// A middle angle beyond 1.4 becomes 1 with its sign kept: with YZX, z = -2.9 turns
			// into -1. The outer angles keep their full range up to ±π.
			if (std::fabs(*middle) > 1.4f)
				*middle = std::copysign(1.f, *middle);
			ExpectNear(Matrix3::FromEuler(in, order).ToEuler(order), in, 2e-6f);
		}
}

TEST(RotationOrder, TwoAxisOrderKeepsSigns) {
	const Vector2 angles[] = {{-0.5f, 0}, {0.5f, -0.7f}, {-2.5f, 2.0f}, {3.0f, -3.0f}};
	for (const Vector2 &a : angles) {
		// The 0.9 about Z must get lost on the way: this order has no Z turn, and the extraction
		// returns exactly 0 for it. With no third axis, x and y both survive beyond ±π/2.
		const Vector3 back = Matrix3::FromEuler(a.x, a.y, 0.9f, RotationOrderXY).ToEuler(RotationOrderXY);
		EXPECT_NEAR(back.x, a.x, 2e-6f);
		EXPECT_NEAR(back.y, a.y, 2e-6f);
		EXPECT_EQ(back.z, 0.f);
	}
}

TEST(RotationOrder, UnknownOrderExtractsAsDefault) {
	const Matrix3 m = Matrix3::FromEuler(0.3f, -0.5f, 1.2f);
	EXPECT_EQ(m.ToEuler(RotationOrder(9)), m.ToEuler(RotationOrderYXZ));
	EXPECT_EQ(m.ToEuler(), m.ToEuler(RotationOrderYXZ));
}

// Reversing twice restores each of the six three-axis orders. XY and unknown values do not come
// back: 42 gives YXZ, and reversing that gives ZXY.
TEST(RotationOrder, Reverse) {
	const RotationOrder cases[][2] = {
	    {RotationOrderZYX, RotationOrderXYZ}, {RotationOrderXYZ, RotationOrderZYX},
	    {RotationOrderYZX, RotationOrderXZY}, {RotationOrderXZY, RotationOrderYZX},
	    {RotationOrderYXZ, RotationOrderZXY}, {RotationOrderZXY, RotationOrderYXZ},
	    {RotationOrderXY, RotationOrderYXZ},  {RotationOrder(42), RotationOrderYXZ},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ReverseRotationOrder(c[0]), c[1]) << int(c[0]);
}

} // namespace
