/*
 * Pins conversions, arithmetic, equality and geometry of the two-, three- and four-component
 * vectors. Their == is looser than it looks, since a NaN component matches anything and Vector4
 * leaves out w, so ExpectSame or single-member checks cover what it lets through. Where rounding
 * matters, the expected value repeats the float expression of the result instead of a rounded
 * literal. Integer vectors have rules of their own: division truncates and lengths saturate at the
 * int maximum.
 */
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <limits>

using namespace vx;
using namespace vx::test;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Vector, LayoutIsPlainFloats) {
	static_assert(sizeof(Vector2) == 8 && sizeof(iVector2) == 8);
	static_assert(sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
	Vector3 packed[2] = {Vector3(1, 2, 3), Vector3(4, 5, 6)};
	// Index 3 is x of the second vector, which holds only if there is no padding between elements.
	EXPECT_EQ(reinterpret_cast<const float *>(packed)[3], 4.f);
}

TEST(Vector, DefaultsAndConversionsAddTheHomogeneousOne) {
	ExpectSame(Vector3(), Vector3(0, 0, 0));
	const Vector4 d;
	EXPECT_EQ(d.w, 1.f);
	EXPECT_EQ(Vector2().x, 0.f);

	ExpectSame(Vector3(Vector2(2, 3)), Vector3(2, 3, 1));
	ExpectSame(Vector3(iVector2(-2, 7)), Vector3(-2, 7, 1));
	// w is dropped without dividing by it: (1, 2, 3, 4) gives (1, 2, 3).
	ExpectSame(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
	ExpectSame(Vector3(Color(0.1f, 0.2f, 0.3f, 0.4f)), Vector3(0.1f, 0.2f, 0.3f));
	const float raw[4] = {7, 8, 9, 10};
	ExpectSame(Vector3(raw), Vector3(7, 8, 9));

	const Vector4 cases[][2] = {
	    {Vector4(Vector2(2, 3)), Vector4(2, 3, 1, 1)},
	    {Vector4(iVector2(2, 3)), Vector4(2, 3, 1, 1)},
	    {Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 1)},
	    {Vector4(Color(0.1f, 0.2f, 0.3f, 0.4f)), Vector4(0.1f, 0.2f, 0.3f, 0.4f)},
	    {Vector4(raw), Vector4(7, 8, 9, 10)},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c[0], c[1]);
		// w needs its own check because == does not look at it. A colour passes its fourth
		// component on as w, here 0.4, while the shorter vectors get 1.
		EXPECT_EQ(c[0].w, c[1].w);
	}
	EXPECT_EQ(Vector3::Front, Vector3(0, 0, 1));
	EXPECT_EQ(Vector3::Left, Vector3(-1, 0, 0));
	EXPECT_EQ(Vector3::Down, Vector3(0, -1, 0));
	// Zero has w = 0 but a default Vector4 has w = 1. The two compare equal with ==, yet they are
	// not interchangeable.
	EXPECT_EQ(Vector4::Zero.w, 0.f);
}

TEST(Vector, SettersFromArraysNeedTheExactCount) {
	const float values[5] = {1, 2, 3, 4, 5};
	Vector3 v(9, 9, 9);
	// A count other than three, smaller or larger, leaves the vector untouched instead of copying
	// a part.
	v.Set(Floats(values, 2));
	ExpectSame(v, Vector3(9, 9, 9));
	v.Set(Floats(values, 4));
	ExpectSame(v, Vector3(9, 9, 9));
	v.Set(Floats(values, 3));
	ExpectSame(v, Vector3(1, 2, 3));
	v.Set();
	ExpectSame(v, Vector3::Zero);

	Vector4 w(9, 9, 9, 9);
	w.Set(Floats(values, 3));
	EXPECT_EQ(w.x, 9.f);
	w.Set(Floats(values, 4));
	EXPECT_EQ(w.w, 4.f);
	w.Set(1, 2, 3); // always writes w = 1
	// The expected w of 0 differs from the actual 1 and still passes, because == ignores w; the
	// next check reads it directly.
	EXPECT_EQ(w, Vector4(1, 2, 3, 0));
	EXPECT_EQ(w.w, 1.f);
}

TEST(Vector, ScalarDivisionMultipliesByTheReciprocal) {
	// 1/3 rounded first, so the quotient differs from a true division.
	const float k = 3.f;
	const float x = 10.f;
	const Vector3 v = Vector3(x, x, x) / k;
	// The expected value must be written this way: x / k can differ from it in the last bit.
	EXPECT_EQ(v.x, x * (1.f / k));
	EXPECT_EQ((Vector2(x, x) / k).x, x * (1.f / k));
	EXPECT_EQ((iVector2(7, -7) / 2), iVector2(3, -3));
	EXPECT_EQ((Vector3(1, 2, 3) + 1), Vector3(2, 3, 4));
	EXPECT_EQ((Vector3(1, 2, 3) * Vector3(2, 3, 4)), Vector3(2, 6, 12));
	// Scalar operations reach w as well: 4 - 1 = 3.
	EXPECT_EQ((Vector4(1, 2, 3, 4) - 1).w, 3.f);
}

TEST(Vector, EqualityHasNoToleranceAndNaNMatches) {
	// 3.0000005f is only two float steps above 3 and already counts as different.
	EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0000005f));
	// Since NaN matches any number, == cannot reveal one in a result; use isnan or ExpectSame for
	// that.
	EXPECT_TRUE(Vector3(kNaN, 2, 3) == Vector3(1, 2, 3));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 5)); // w not compared
	EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 4, 4));
	EXPECT_TRUE(Vector2(kNaN, 1) == Vector2(0, 1));
	EXPECT_FALSE(iVector2(1, 2) == iVector2(1, 3));
}

TEST(Vector, TwoComponentLengthsAndNormalisation) {
	EXPECT_EQ(iVector2(3, 4).Len(), 5);
	EXPECT_EQ(iVector2(1, 1).Len(), 1); // 1.414 truncated
	EXPECT_EQ(iVector2(0, 0).Dist(iVector2(2, 2)), 2);
	EXPECT_EQ(iVector2(1, 2).Dist2(iVector2(4, 6)), 25);
	// The length is 5, and 3 / 5 and 4 / 5 both truncate to 0.
	EXPECT_EQ(iVector2(3, 4).Normalized(), iVector2(0, 0)); // integer division by 5
	EXPECT_EQ(iVector2(10, 0).Normalized(), iVector2(1, 0));
	EXPECT_EQ(iVector2(0, 0).Normalized(), iVector2(0, 0));
	EXPECT_EQ(iVector2(2, -3).Dot(iVector2(4, 5)), -7);

	// Squares past the int range: the length is formed wide, exact and truncated, and saturates at
	// the int maximum when the length itself does not fit.
	const struct {
		iVector2 v;
		int len;
		iVector2 normalized;
	} wide[] = {
	    {{30000, 40000}, 50000, {0, 0}},
	    {{60000, 0}, 60000, {1, 0}},
	    {{0, -60000}, 60000, {0, -1}},
	    {{46341, 0}, 46341, {1, 0}},
	    {{46341, 1}, 46341, {1, 0}},
	    {{INT32_MAX, 0}, INT32_MAX, {1, 0}},
	    {{INT32_MIN, 0}, INT32_MAX, {-1, 0}},
	    {{INT32_MIN, INT32_MIN}, INT32_MAX, {0, 0}},
	    {{2000000000, 2000000000}, INT32_MAX, {0, 0}},
	};
	for (const auto &c : wide) {
		EXPECT_EQ(c.v.Len(), c.len) << c.v.x << "," << c.v.y;
		// 46340 is the largest integer whose square fits an int: 46340² = 2147395600, while 46341²
		// = 2147488281 exceeds 2147483647. The condition also keeps the multiplication in this
		// line from overflowing.
		EXPECT_EQ(c.v.Len2(), c.len < 46341 ? c.len * c.len : INT32_MAX) << c.v.x << "," << c.v.y;
		// Normalizing divides by the true length, not the saturated one. For two INT32_MIN
		// components the length is about 3.04e9, so each quotient is 0; dividing by INT32_MAX
		// would give -1.
		EXPECT_EQ(c.v.Normalized(), c.normalized) << c.v.x << "," << c.v.y;
	}

	EXPECT_EQ(Vector2(3, 4).Len(), 5.f);
	EXPECT_EQ(Vector2(3, 4).Normalized(), Vector2(3 * (1 / 5.f), 4 * (1 / 5.f)));
	EXPECT_EQ(Vector2(0, 0).Normalized(), Vector2(0, 0));
	EXPECT_EQ(Vector2(1, -2).Reversed(), Vector2(-1, 2));
	EXPECT_EQ(Vector2(1, 1).Dist(Vector2(4, 5)), 5.f);
}

TEST(Vector, ThreeComponentGeometry) {
	const Vector3 a(1, 2, 3), b(-4, 5, 0.5f);
	EXPECT_EQ(a.Dot(b), 1 * -4 + 2 * 5 + 3 * 0.5f);
	EXPECT_EQ(Vector3::Right.Cross(Vector3::Up), Vector3::Front); // left-handed: X × Y = Z
	EXPECT_EQ(a.Cross(b), Vector3(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));
	EXPECT_EQ(Vector3(2, 3, 6).Len(), 7.f);
	// The difference is (2, 3, 6), and 4 + 9 + 36 = 49.
	EXPECT_EQ(Vector3(1, 1, 1).Dist(Vector3(3, 4, 7)), 7.f);
	EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3::Zero);
	// The == above would accept NaN components, so a division by zero length has to be ruled out
	// separately.
	EXPECT_FALSE(std::isnan(Vector3(0, 0, 0).Normalized().x));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).Normalized().Len(), 1.f);
	Vector3 r(1, -2, 3);
	r.Reverse();
	EXPECT_EQ(r, Vector3(-1, 2, -3));
}

TEST(Vector, ComponentwiseOperations) {
	Vector3 inv(2, 0, -4);
	// The in-place Inverse keeps a zero component at 0, while Inversed below turns it into
	// infinity, so one cannot simply replace the other.
	inv.Inverse();
	ExpectSame(inv, Vector3(0.5f, 0, -0.25f));
	const Vector3 inversed = Vector3(2, 0, -4).Inversed();
	EXPECT_EQ(inversed.x, 0.5f);
	EXPECT_EQ(inversed.y, kInf);
	EXPECT_EQ(inversed.z, -0.25f);

	// Both zeros count as positive, so Sign never yields 0 here.
	ExpectSame(Vector3(0, -0.f, -2).Sign(), Vector3(1, 1, -1));
	ExpectSame(Vector3(-1, 2, -3).Abs(), Vector3(1, 2, 3));
	ExpectSame(Vector3(2, 2.5f, -2.5f).Ceil(), Vector3(2, 3, -2));
	ExpectSame(Vector3(-2, 2.5f, -2.5f).Floor(), Vector3(-2, 2, -3));
	ExpectSame(Vector3(-5, 0.5f, 5).Clamped(0, 1), Vector3(0, 0.5f, 1));
	// Vector bounds apply per component: -5 rises to -1, 0.5 rises to 1 and 5 drops to 3.
	ExpectSame(Vector3(-5, 0.5f, 5).Clamped(Vector3(-1, 1, 2), Vector3(0, 2, 3)), Vector3(-1, 1, 3));
	ExpectSame(Vector3::Maximum(Vector3(1, 5, -1), Vector3(2, 3, -2)), Vector3(2, 5, -1));
	ExpectSame(Vector3::Minimum(Vector3(1, 5, -1), Vector3(2, 3, -2)), Vector3(1, 3, -2));
	EXPECT_EQ(Vector4(-1, 2, -3, -4).Abs(), Vector4(1, 2, 3, 4));
	EXPECT_EQ(Vector4(-1, 2, -3, -4).Abs().w, 4.f);
}

// Scaling keeps the direction: (0, -4, 0) with a maximum of 1 becomes (0, -1, 0). The zero vector
// has no direction to stretch, so it stays zero even with a minimum of 1.
TEST(Vector, ClampedMagnitude) {
	struct Case {
		Vector3 v;
		float min, max;
		Vector3 expected;
	};
	const Case cases[] = {
	    {{0.0001f, 0, 0}, 1, 2, {1, 0, 0}}, // short non-zero vectors are stretched to min
	    {{0, 0, 0}, 1, 2, {0, 0, 0}},
	    {{3, 0, 0}, 1, 2, {2, 0, 0}},
	    {{1.5f, 0, 0}, 1, 2, {1.5f, 0, 0}},
	    {{0, -4, 0}, 0, 1, {0, -1, 0}},
	    {{0, 0, 0.0001f}, 0, 0.0001f, {0, 0, 0.0001f}}, // within the tiny guard
	};
	for (const Case &c : cases) {
		// Each row has at most one non-zero component, so the sum names that component in the
		// trace.
		SCOPED_TRACE(c.v.x + c.v.y + c.v.z);
		const Vector3 r = c.v.ClampedMagnitude(c.min, c.max);
		EXPECT_FLOAT_EQ(r.x, c.expected.x);
		EXPECT_FLOAT_EQ(r.y, c.expected.y);
		EXPECT_FLOAT_EQ(r.z, c.expected.z);
	}
}

TEST(Vector, FacingReflectionAndRefraction) {
	const Vector3 v(1, 0, 0);
	// The vector is flipped when its dot product with the argument is zero or positive, and kept
	// when it is negative.
	EXPECT_EQ(v.FaceForward(Vector3(0, 1, 0)), Vector3(-1, 0, 0)); // dot 0 counts as facing
	EXPECT_EQ(v.FaceForward(Vector3(1, 0, 0)), Vector3(-1, 0, 0));
	EXPECT_EQ(v.FaceForward(Vector3(-1, 0, 0)), v);

	// v - 2(v·n)n with v·n = -1 adds 2 to y: -1 + 2 = 1.
	EXPECT_EQ(Vector3(1, -1, 0).Reflected(Vector3::Up), Vector3(1, 1, 0));
	// Without further arguments the direction is unchanged, which agrees with r = 1 in the formula
	// below: 1·v + 0·n.
	EXPECT_EQ(Vector3(1, -1, 0).Refracted(Vector3::Up), Vector3(1, -1, 0));
	// r = 2: 2·v + (2 - 1)·n
	EXPECT_EQ(Vector3(1, -1, 0).Refracted(Vector3::Up, 2, 1), Vector3(2, -1, 0));
}

} // namespace
