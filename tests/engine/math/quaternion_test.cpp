/*
 * Checks quaternion arithmetic, conversions and slerp, mostly by turning results into Matrix3 and
 * comparing them with the matrix builders. That route also avoids the sign question, because q and
 * -q give the same matrix. Where quaternions are compared directly, ExpectSame allows no
 * difference, ExpectNear a small one, and ExpectSameRotation accepts either sign. Axes are given
 * at unit length except where the effect of a longer one is the point of the test.
 */
#include "engine/math/quaternion.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vx;
using namespace vx::test;
using namespace vx::math;

namespace {

void ExpectSame(const Quaternion &a, const Quaternion &b) { ExpectNear(a, b, 0); }

// The same rotation up to sign (q and -q rotate alike).
void ExpectSameRotation(const Quaternion &a, const Quaternion &b, float tolerance = 1e-6f) {
	// A negative dot product means the two lie on opposite sides, so a is flipped before
	// comparing.
	ExpectNear(a.Dot(b) < 0 ? a * -1.f : a, b, tolerance);
}

TEST(Quaternion, ConstructionAndArithmetic) {
	ExpectSame(Quaternion(), Quaternion(0, 0, 0, 1));
	ExpectSame(Quaternion(1, 2), Quaternion(1, 2, 0, 1));
	Quaternion q(5, 5, 5, 5);
	// Components left out are reset, not kept: y and z go from 5 to 0 and w to 1.
	q.Set(1);
	ExpectSame(q, Quaternion(1, 0, 0, 1));

	ExpectSame(Quaternion(1, 2, 3, 4) + 1, Quaternion(2, 3, 4, 5));
	ExpectSame(Quaternion(1, 2, 3, 4) - Quaternion(1, 1, 1, 1), Quaternion(0, 1, 2, 3));
	ExpectSame(Quaternion(1, 2, 3, 4) * 2, Quaternion(2, 4, 6, 8));
	// Division is expected to round like multiplication by the reciprocal, as the tolerance is
	// zero.
	ExpectSame(Quaternion(3, 3, 3, 3) / 3, Quaternion(3, 3, 3, 3) * (1.f / 3));
	EXPECT_EQ(Quaternion(1, 2, 3, 4).Dot(Quaternion(2, 0, -1, 1)), 3.f);
	// The differences are 0, 2, 0 and 4, so the distance is sqrt(4 + 16).
	EXPECT_EQ(Quaternion(1, 2, 3, 4).Distance(Quaternion(1, 0, 3, 0)), std::sqrt(20.f));

	// Hamilton units: i·j = k, j·i = -k, i·i = -1.
	const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0);
	ExpectSame(i * j, Quaternion(0, 0, 1, 0));
	ExpectSame(j * i, Quaternion(0, 0, -1, 0));
	ExpectSame(i * i, Quaternion(0, 0, 0, -1));
}

TEST(Quaternion, NormalisationAndInverse) {
	ExpectSame(Quaternion(0, 0, 0, 0).Normalized(), Quaternion(0, 0, 0, 1)); // zero gives the identity
	ExpectSame(Quaternion(std::nanf(""), 0, 0, 1).Normalized(), Quaternion(0, 0, 0, 1));
	ExpectSame(Quaternion(0, 0, 0, 2).Normalized(), Quaternion(0, 0, 0, 1));
	ExpectNear(Quaternion(0, 3, 0, 4).Normalized(), Quaternion(0, 0.6f, 0, 0.8f));

	// Zero has no inverse and comes back as zero, unlike Normalized, which falls back to the
	// identity.
	ExpectSame(Quaternion(0, 0, 0, 0).Inversed(), Quaternion(0, 0, 0, 0));
	// The conjugate is divided by the squared length: 2 / 4 = 0.5. Dividing by the length alone
	// would give 1.
	ExpectSame(Quaternion(0, 0, 0, 2).Inversed(), Quaternion(0, 0, 0, 0.5f));
	ExpectSame(Quaternion(1, 0, 0, 0).Inversed(), Quaternion(-1, 0, 0, 0));
	const Quaternion q(0.1f, -0.7f, 0.3f, 2);
	ExpectNear(q * q.Inversed(), Quaternion());
}

TEST(Quaternion, EulerConversionsMatchTheMatrixConvention) {
	// The second set turns more than 90° about X and Z, which tests signs that small angles would
	// not.
	const Vector3 angles[] = {{0.3f, -0.5f, 1.2f}, {-2.0f, 0.9f, 2.8f}};
	for (int order = 0; order <= 6; ++order)
		for (const Vector3 &a : angles) {
			SCOPED_TRACE(order);
			const Quaternion q = Quaternion::FromEuler(a.x, a.y, a.z, RotationOrder(order));
			ExpectNear(q.ToMatrix3(), Matrix3::FromEuler(a, RotationOrder(order)));
			EXPECT_NEAR(q.Dot(q), 1, 1e-6f);
		}
	// Outside the enumeration the quaternion uses the default order.
	ExpectNear(Quaternion::FromEuler(0.3f, -0.5f, 1.2f, RotationOrder(9)).ToMatrix3(),
	           Matrix3::FromEuler(0.3f, -0.5f, 1.2f));
	// Several angle triples can describe one rotation. These stay below a quarter turn on the
	// middle axis, so the same triple comes back.
	ExpectNear(Quaternion::FromEuler(0.3f, -0.5f, 1.2f).ToEuler(), Vector3(0.3f, -0.5f, 1.2f), 2e-6f);
	ExpectNear(Quaternion::FromEuler(0.3f, -0.5f, 1.2f, RotationOrderXZY).ToEuler(RotationOrderXZY),
	           Vector3(0.3f, -0.5f, 1.2f), 2e-6f);
}

TEST(Quaternion, ProductComposesLikeMatrices) {
	const Quaternion a = Quaternion::FromAxisAngle(0.7f, Vector3(1, 2, 2) / 3);
	const Quaternion b = Quaternion::FromAxisAngle(-1.9f, Vector3(0, 0.6f, 0.8f));
	// The product keeps the order of the factors, so quaternion and matrix chains can be swapped
	// for each other as written.
	ExpectNear((a * b).ToMatrix3(), a.ToMatrix3() * b.ToMatrix3());
}

TEST(Quaternion, MatrixConversionsRoundTrip) {
	ExpectNear(Quaternion(0, 0, 0, 2).ToMatrix3(), Matrix3::Identity, 0); // scale divided out
	// A half turn has trace 1 - 1 - 1 = -1 and w = 0, so w cannot serve as the divisor and the
	// largest diagonal element has to lead.
	ExpectNear(Quaternion::FromMatrix3(Matrix3::RotationMatrixXAxis(math::Pi)), Quaternion(1, 0, 0, 0));
	ExpectNear(Quaternion::FromMatrix3(Matrix3::RotationMatrixYAxis(math::Pi)), Quaternion(0, 1, 0, 0));
	ExpectNear(Quaternion::FromMatrix3(Matrix3::RotationMatrixZAxis(math::Pi)), Quaternion(0, 0, 1, 0));

	// Every branch of the extraction: positive trace and each largest diagonal element.
	const Quaternion rotations[] = {
	    Quaternion::FromAxisAngle(0.4f, Vector3(0.6f, 0, 0.8f)),
	    Quaternion::FromAxisAngle(3.0f, Vector3(1, 0, 0)),
	    Quaternion::FromAxisAngle(3.0f, Vector3(0, 1, 0)),
	    Quaternion::FromAxisAngle(3.0f, Vector3(0, 0, 1)),
	    Quaternion::FromAxisAngle(2.5f, Vector3(2, -1, 2) / 3.f),
	    Quaternion::FromAxisAngle(-2.9f, Vector3(0, 0.8f, -0.6f)),
	};
	for (const Quaternion &q : rotations) {
		// The extraction may return -q for q, so the sign is ignored here; the matrices on the
		// next line need no such care.
		ExpectSameRotation(Quaternion::FromMatrix3(q.ToMatrix3()), q, 2e-6f);
		ExpectNear(Quaternion::FromMatrix3(q.ToMatrix3()).ToMatrix3(), q.ToMatrix3(), 2e-6f);
	}
}

TEST(Quaternion, AxisAngleAndLookAt) {
	ExpectNear(Quaternion::FromAxisAngle(math::Pi, Vector3(0, 1, 0)), Quaternion(0, 1, 0, 0));
	ExpectNear(Quaternion::FromAxisAngle(0.8f, Vector3::Up).ToMatrix3(), Matrix3::RotationMatrixYAxis(0.8f));
	// A non-unit axis is not normalised first, so the angle changes.
	const Quaternion long_axis = Quaternion::FromAxisAngle(math::HalfPi, Vector3(0, 0, 2));
	// For a 90° turn with axis length 2, z is 2·sin 45° and w is cos 45°. After normalising, these
	// are about 0.894 and 0.447, a turn of about 127°.
	const float s = 2 * std::sin(math::Pi / 4), c = std::cos(math::Pi / 4), n = std::sqrt(s * s + c * c);
	ExpectNear(long_axis, Quaternion(0, 0, s / n, c / n));

	const Vector3 d(1, 2, -3);
	// LookAt turns Front onto the direction, and the length of d has no effect.
	ExpectNear(Quaternion::LookAt(d).ToMatrix3() * Vector3::Front, d.Normalized());
	ExpectNear(Quaternion::LookAt(Vector3::Front), Quaternion());
}

TEST(Quaternion, Slerp) {
	const Quaternion a = Quaternion::FromAxisAngle(0.5f, Vector3(0, 0.6f, 0.8f));
	ExpectNear(Quaternion::Slerp(0.5f, a, a * -1.f), a); // weights 0.5 and, flipped, -0.5
	// Equal ends have no angle between them, where weights made from sine ratios would be 0 / 0;
	// the result still has to be a.
	for (float t : {0.f, 0.3f, 1.f})
		ExpectNear(Quaternion::Slerp(t, a, a), a);

	const Quaternion q0 = Quaternion(), q90 = Quaternion::FromAxisAngle(math::HalfPi, Vector3::Up);
	ExpectNear(Quaternion::Slerp(0.5f, q0, q90), Quaternion::FromAxisAngle(math::Pi / 4, Vector3::Up));
	// The angle grows evenly with t: a quarter of 90° is 22.5°, or Pi / 8.
	ExpectNear(Quaternion::Slerp(0.25f, q0, q90), Quaternion::FromAxisAngle(math::Pi / 8, Vector3::Up));
	// The shorter arc: slerping towards -q90 gives the same rotation.
	ExpectNear(Quaternion::Slerp(0.5f, q0, q90 * -1.f), Quaternion::FromAxisAngle(math::Pi / 4, Vector3::Up));
	ExpectNear(Quaternion::Slerp(0, q0, q90), q0);
	ExpectNear(Quaternion::Slerp(1, q0, q90), q90);
}

} // namespace
