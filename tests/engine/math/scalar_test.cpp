/*
 * Pins the scalar math helpers: rounding, snapping, range mapping, comparisons and clamped arc
 * functions. Literal inputs are compared with exact results, so even a last-bit change shows; only
 * the arcsine of 0.5 has a tolerance. NaN results are checked with isnan, because NaN is not equal
 * even to itself.
 */
#include "engine/math/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// frac keeps the sign of x and is measured from the value truncated toward zero, so floor + frac
// gives x only when x is not a negative fraction: -2.25 has floor -3 but frac -0.25.
struct RoundingCase {
	float x, ceil, floor, frac;
};

TEST(Scalar, CeilFloorAndFracAreTrueRounding) {
	const RoundingCase cases[] =
	    {
	        {2.5f, 3, 2, 0.5f},
	        {2, 2, 2, 0},
	        {-2.5f, -2, -3, -0.5f},
	        {-2, -2, -2, 0},
	        {0, 0, 0, 0},
	        {-2.25f, -2, -3, -0.25f},
	        {0.75f, 1, 0, 0.75f},
	        {-0.75f, -0.f, -1, -0.75f},
	        {3e9f, 3e9f, 3e9f, 0}, // beyond the 32-bit integer range
	        {-3e9f, -3e9f, -3e9f, 0},
	    };
	for (const RoundingCase &c : cases) {
		SCOPED_TRACE(c.x);
		// EXPECT_EQ treats 0.f and -0.f as equal, so the sign of a zero result is not pinned.
		EXPECT_EQ(math::Ceil(c.x), c.ceil);
		EXPECT_EQ(math::Floor(c.x), c.floor);
		EXPECT_EQ(math::Frac(c.x), c.frac);
	}
	EXPECT_TRUE(std::isnan(math::Ceil(kNaN)));
	EXPECT_TRUE(std::isnan(math::Floor(kNaN)));
}

TEST(Scalar, ModKeepsTheSignedFraction) {
	EXPECT_EQ(math::Mod(-2.25f), -0.25f);
	EXPECT_EQ(math::Mod(7.5f), 0.5f);
	EXPECT_EQ(math::Mod(3), 0.f);
}

TEST(Scalar, QuantizeSnapsDownToTheStep) {
	EXPECT_EQ(math::Quantize(5, 2), 4.f);
	EXPECT_EQ(math::Quantize(4, 2), 4.f);
	EXPECT_EQ(math::Quantize(-4, 2), -4.f);
	// -3 / 2 = -1.5 goes down to -2 steps, giving -4; truncation would give -2.
	EXPECT_EQ(math::Quantize(-3, 2), -4.f);
	EXPECT_EQ(math::Quantize(0.7f, 0.25f), 0.5f);
}

TEST(Scalar, RangeAdjustMapsAndClamps) {
	struct Case {
		float v, a0, a1, b0, b1, expected;
	};
	// The value is mapped linearly and then limited: 2.5 is a quarter of 0 to 10, so -1 + 0.25 · 2
	// = -0.5. In the reversed rows 5 maps to 150, which is below b0 = 200 and gives 200, while 0
	// maps to 200, which is not below b0 but exceeds b1 and gives 100.
	const Case cases[] = {
	    {5, 0, 10, 100, 200, 150},
	    {20, 0, 10, 100, 200, 200},
	    {-1, 0, 10, 100, 200, 100},
	    {0, 0, 10, 100, 200, 100},
	    {10, 0, 10, 100, 200, 200},
	    {2.5f, 0, 10, -1, 1, -0.5f},
	    // Reversed target range: below b0 gives b0, from b0 up it gives b1.
	    {5, 0, 10, 200, 100, 200},
	    {0, 0, 10, 200, 100, 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.v);
		EXPECT_EQ(math::RangeAdjust(c.v, c.a0, c.a1, c.b0, c.b1), c.expected);
	}
}

TEST(Scalar, ComparisonsHaveTheirOwnBounds) {
	// TestEqual returns 1 or 0 as a float, not a bool.
	EXPECT_EQ(math::TestEqual(1, 1.000001f), 1.f); // difference 0.00000095 in single precision
	EXPECT_EQ(math::TestEqual(1, 1.000002f), 0.f);
	EXPECT_EQ(math::TestEqual(1, 1), 1.f);
	EXPECT_EQ(math::TestEqual(1, 1.4f, 0.5f), 1.f);
	EXPECT_EQ(math::TestEqual(0, 0.5f, 0.5f), 0.f); // strict
	EXPECT_EQ(math::TestEqual(kNaN, kNaN), 0.f);

	EXPECT_TRUE(math::EqualZero(0.000001f)); // bounds included
	EXPECT_TRUE(math::EqualZero(-0.000001f));
	EXPECT_FALSE(math::EqualZero(-0.0000011f));
	EXPECT_TRUE(math::EqualZero(0.5f, 0.5f));
	EXPECT_FALSE(math::EqualZero(kNaN));
}

TEST(Scalar, IsFiniteRejectsInfinitiesAndNaN) {
	EXPECT_TRUE(math::IsFinite(3.4028235e38f));
	EXPECT_TRUE(math::IsFinite(-3.4028235e38f));
	EXPECT_TRUE(math::IsFinite(0));
	EXPECT_FALSE(math::IsFinite(kInf));
	EXPECT_FALSE(math::IsFinite(-kInf));
	EXPECT_FALSE(math::IsFinite(kNaN));
}

TEST(Scalar, ArcFunctionsClampTheirArgument) {
	EXPECT_EQ(math::ASin(2), math::HalfPi);
	EXPECT_EQ(math::ASin(-7), -math::HalfPi);
	// NaN is treated like the lower bound -1, so the arcsine is -π/2 and the arccosine is π.
	EXPECT_EQ(math::ASin(kNaN), -math::HalfPi);
	EXPECT_EQ(math::ACos(kNaN), math::Pi);
	EXPECT_EQ(math::ACos(1.5f), 0.f);
	EXPECT_EQ(math::ACos(-1.5f), math::Pi);
	EXPECT_FLOAT_EQ(math::ASin(0.5f), math::Pi / 6);
}

TEST(Scalar, ConstantsAreSinglePrecision) {
	EXPECT_EQ(math::Pi, float(3.14159265358979323846));
	EXPECT_EQ(math::HalfPi, float(3.14159265358979323846 / 2));
	EXPECT_EQ(math::TwoPi, float(3.14159265358979323846 * 2));
}

} // namespace
