/*
 * Checks axis-aligned boxes held as a minimum corner mn and a maximum corner mx: setting, growing,
 * point and overlap tests, transforms and equality. Each test builds its own boxes, and ExpectBox
 * compares both corners at once. Transformed is checked twice, against results worked out by hand
 * and against a box grown around the eight moved corners. The second check relies on GetCorners,
 * whose order has its own test.
 */
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vx::Matrix4;
using vx::MinMax;
using vx::Vector3;
using vx::test::ExpectSame;
namespace math = vx::math;

void ExpectBox(const MinMax &box, const Vector3 &mn, const Vector3 &mx) {
	ExpectSame(box.mn, mn);
	ExpectSame(box.mx, mx);
}

TEST(MinMax, DefaultIsAPointBoxAtTheOrigin) {
	MinMax box;
	ExpectBox(box, {0, 0, 0}, {0, 0, 0});
	// A default box already holds the origin, so growing it cannot give a tight box around points
	// elsewhere. For that, start from the first point, as the growth test does.
	box.Grow(Vector3(1, 2, 3));
	ExpectBox(box, {0, 0, 0}, {1, 2, 3}); // the origin stays inside

	box.Set({-1, -2, -3}, {4, 5, 6});
	ExpectBox(box, {-1, -2, -3}, {4, 5, 6});
	box.Reset();
	ExpectBox(box, {0, 0, 0}, {0, 0, 0});
}

TEST(MinMax, PositionSizeCentreVolumeAndAxes) {
	MinMax box;
	// The position is the centre and the size is the full edge length: on Y, 1 - 4/2 = -1 and 1 +
	// 4/2 = 3.
	box.SetFromPositionSize({1, 1, 1}, {2, 4, 6});
	ExpectBox(box, {0, -1, -2}, {2, 3, 4});
	// GetArea multiplies all three edges, 2·4·6 = 48, so the result is a volume.
	EXPECT_EQ(box.GetArea(), 48.f);
	ExpectSame(box.GetCenter(), {1, 1, 1});

	const math::Axis axes[] = {math::AxisX, math::AxisY, math::AxisZ};
	const float mins[] = {0, -1, -2}, maxs[] = {2, 3, 4};
	for (int i = 0; i < 3; ++i) {
		EXPECT_EQ(box.GetMin(axes[i]), mins[i]);
		EXPECT_EQ(box.GetMax(axes[i]), maxs[i]);
	}
}

TEST(MinMax, GrowByPointsAndBoxes) {
	MinMax box(Vector3(1, 1, 1), Vector3(1, 1, 1));
	// One point can move a minimum and a maximum at once: here X max goes to 3 and Y min to -2,
	// while Z stays at 1.
	box.Grow(Vector3(3, -2, 1));
	box.Grow(Vector3(2, 0, -5));
	ExpectBox(box, {1, -2, -5}, {3, 1, 1});
	box.Grow(Vector3(2, 0, 0)); // inside: no change
	ExpectBox(box, {1, -2, -5}, {3, 1, 1});

	// Each bound is merged by itself: X min drops to 0 and Y max rises to 5, while the other four
	// already reach further.
	box.Grow(MinMax({0, -1, -1}, {2, 5, 0}));
	ExpectBox(box, {0, -2, -5}, {3, 5, 1});
	box.Grow(MinMax({1, -1, -1}, {2, 0, 0})); // contained: no change
	ExpectBox(box, {0, -2, -5}, {3, 5, 1});
}

TEST(MinMax, IsInsideIncludesTheBounds) {
	const MinMax box({0, 0, 0}, {1, 2, 3});
	// Both ends of each axis count as inside. The false cases each cross one of the six faces, so
	// a missing comparison fails a case of its own.
	struct Case {
		Vector3 p;
		bool inside;
	} cases[] = {
	    {{0.5f, 1, 1.5f}, true},    {{0, 1, 1.5f}, true},      {{1, 1, 1.5f}, true}, // interior, faces
	    {{0.5f, 2, 3}, true},       {{0, 0, 0}, true},         {{1, 2, 3}, true},    // edge, corners
	    {{-0.01f, 1, 1}, false},    {{1.01f, 1, 1}, false},                          // beyond each face
	    {{0.5f, -0.01f, 1}, false}, {{0.5f, 2.01f, 1}, false}, {{0.5f, 1, -0.01f}, false}, {{0.5f, 1, 3.01f}, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(box.IsInside(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST(MinMax, TestOverlapPerAxisAndOnAll) {
	const MinMax unit({0, 0, 0}, {1, 1, 1});
	// AxisNone asks for overlap on all three axes, a named axis looks at that one alone. A box
	// starting at X = 1.5 misses the unit box on X and on AxisNone, yet overlaps it on Y and Z.
	struct Case {
		MinMax b;
		math::Axis axis;
		bool overlap;
	} cases[] = {
	    {{{1, 1, 1}, {2, 2, 2}}, math::AxisNone, true}, // touching at a corner
	    {{{0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.6f}}, math::AxisNone, true},
	    {{{-1, -1, -1}, {3, 3, 3}}, math::AxisNone, true},
	    {{{1.5f, 0, 0}, {2, 1, 1}}, math::AxisNone, false},
	    {{{1.5f, 0, 0}, {2, 1, 1}}, math::AxisX, false},
	    {{{1.5f, 0, 0}, {2, 1, 1}}, math::AxisY, true},
	    {{{1.5f, 0, 0}, {2, 1, 1}}, math::AxisZ, true},
	    {{{0, 0, -2}, {1, 1, -0.5f}}, math::AxisNone, false}, // apart on Z only
	    {{{0, 0, -2}, {1, 1, -0.5f}}, math::AxisX, true},
	    {{{0, 0, -2}, {1, 1, -0.5f}}, math::AxisZ, false},
	    {{{0, 1.25f, 0}, {1, 2, 1}}, math::AxisNone, false}, // apart on Y only
	    {{{0, 1.25f, 0}, {1, 2, 1}}, math::AxisY, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(unit.TestOverlap(c.b, c.axis), c.overlap)
		    << c.b.mn.x << ", " << c.b.mn.y << ", " << c.b.mn.z << " axis " << c.axis;
		// Overlap has to give the same answer with the two boxes swapped.
		EXPECT_EQ(c.b.TestOverlap(unit, c.axis), c.overlap);
	}
}

TEST(MinMax, TransformedByExactMatrices) {
	const MinMax box({0, 0, 0}, {1, 2, 3});
	// A quarter turn about Y (+Z onto +X), written with exact zeros.
	const Matrix4 turn_y(0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 0);
	// The new X range is the old Z range, 0 to 3. The new Z is minus the old X, so the old maximum
	// 1 becomes the minimum -1.
	ExpectBox(box.Transformed(turn_y), {0, 0, -1}, {3, 2, 0});

	const Matrix4 turn_y_moved(0, 0, -1, 0, 1, 0, 1, 0, 0, 10, 20, 30);
	// The move is added after the turn: Z from -1 to 0 becomes 29 to 30.
	ExpectBox(box.Transformed(turn_y_moved), {10, 20, 29}, {13, 22, 30});

	// A mirroring scale swaps the ends of its axis.
	const Matrix4 mirror_x(-2, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0, 0, 0);
	ExpectBox(box.Transformed(mirror_x), {-2, 0, 0}, {0, 2, 1.5f});
}

TEST(MinMax, TransformedIsTheBoxOfTheTransformedCorners) {
	const MinMax box({-1, 2, 0.5f}, {3, 2.5f, 4});
	const Matrix4 matrices[] = {
	    {0.8f, -0.6f, 0.1f, 0.3f, 0.4f, -0.9f, -0.5f, 0.7f, 0.2f, 1, -2, 3},
	    {-1, 0.25f, 2, 0, -0.5f, 1.5f, 3, -2, 0.75f, -4, 0, 8},
	    Matrix4::Identity,
	};
	for (const Matrix4 &m : matrices) {
		Vector3 corners[8];
		box.GetCorners(corners);
		// Starting from a moved corner keeps the origin out; a default box would hold it and could
		// come out too large.
		MinMax expected(corners[0] * m, corners[0] * m);
		for (const Vector3 &c : corners)
			expected.Grow(c * m);
		const MinMax out = box.Transformed(m);
		EXPECT_NEAR(out.mn.x, expected.mn.x, 1e-5f);
		EXPECT_NEAR(out.mn.y, expected.mn.y, 1e-5f);
		EXPECT_NEAR(out.mn.z, expected.mn.z, 1e-5f);
		EXPECT_NEAR(out.mx.x, expected.mx.x, 1e-5f);
		EXPECT_NEAR(out.mx.y, expected.mx.y, 1e-5f);
		EXPECT_NEAR(out.mx.z, expected.mx.z, 1e-5f);
	}
}

TEST(MinMax, CornersInOrder) {
	Vector3 corners[8];
	MinMax({1, 2, 3}, {4, 5, 6}).GetCorners(corners);
	// The first four corners go round the rectangle at minimum Z, the last four repeat it at
	// maximum Z, so corner i + 4 lies straight across from corner i.
	const Vector3 expected[8] = {{1, 2, 3}, {4, 2, 3}, {4, 5, 3}, {1, 5, 3},
	                             {1, 2, 6}, {4, 2, 6}, {4, 5, 6}, {1, 5, 6}};
	for (int i = 0; i < 8; ++i)
		ExpectSame(corners[i], expected[i]);
}

TEST(MinMax, EqualityComparesAllSixValuesWithoutTolerance) {
	const MinMax box({1, 2, 3}, {4, 5, 6});
	EXPECT_TRUE(box == MinMax({1, 2, 3}, {4, 5, 6}));
	for (int i = 0; i < 6; ++i) {
		// A fresh copy for each round leaves a single value different, first by one float step and
		// then as NaN.
		MinMax other = box;
		float *values[] = {&other.mn.x, &other.mn.y, &other.mn.z, &other.mx.x, &other.mx.y, &other.mx.z};
		*values[i] = std::nextafter(*values[i], 100.f);
		EXPECT_FALSE(box == other) << "value " << i;
		// A NaN is neither less nor greater than the value, so it matches.
		*values[i] = std::numeric_limits<float>::quiet_NaN();
		EXPECT_TRUE(box == other) << "value " << i;
	}
}

} // namespace
