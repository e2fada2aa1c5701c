/*
 * Checks the integer and float rectangle and point types through literal values. A rectangle is
 * two corners, sx, sy and ex, ey, and the tests pass whole rectangles to ExpectRect, which
 * compares the four values without tolerance. Predicates and intersections run over tables of
 * cases, and Intersects and Intersection are evaluated in both directions because they must be
 * symmetric. No state is shared between the tests, so they can run in any order.
 */
#include "engine/math/point.h"
#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace {

using vx::fRect;
using vx::iRect;

// T is deduced from the rectangle and from each of the four values, so they must agree: a float
// rectangle needs 1.f, since a plain 1 would deduce int and not compile.
template <typename T> void ExpectRect(const vx::Rect<T> &r, T sx, T sy, T ex, T ey) {
	EXPECT_EQ(r.sx, sx);
	EXPECT_EQ(r.sy, sy);
	EXPECT_EQ(r.ex, ex);
	EXPECT_EQ(r.ey, ey);
}

TEST(Rect, ConstructionAndSet) {
	ExpectRect(iRect(), 0, 0, 0, 0);
	ExpectRect(iRect(2, 3), 2, 3, 2, 3);
	ExpectRect(iRect(1, 2, 3, 4), 1, 2, 3, 4);
	// The last two arguments are a size added to the start corner: 10 + 5 = 15 and 20 + 5 = 25.
	ExpectRect(iRect::FromWidthHeight(10, 20, 5, 5), 10, 20, 15, 25);

	iRect r(1, 2, 3, 4);
	// The single argument goes to both X values, and the omitted y becomes 0 instead of keeping
	// the earlier 2 and 4.
	r.Set(5);
	ExpectRect(r, 5, 0, 5, 0);
	r.Set(7, 8);
	ExpectRect(r, 7, 8, 7, 8);
	r.Set();
	ExpectRect(r, 0, 0, 0, 0);
	r.Set(-1, -2, 3, 4);
	ExpectRect(r, -1, -2, 3, 4);
}

TEST(Rect, SizeChangesKeepTheStartCorner) {
	fRect r(1, 2, 4, 8);
	EXPECT_EQ(r.GetWidth(), 3.f);
	EXPECT_EQ(r.GetHeight(), 6.f);
	// Both setters move only the end corner: ex = 1 + 10 = 11 and ey = 2 - 1 = 1.
	r.SetWidth(10);
	r.SetHeight(-1);
	ExpectRect(r, 1.f, 2.f, 11.f, 1.f);
	EXPECT_EQ(r.GetHeight(), -1.f); // nothing orders the corners
}

TEST(Rect, DerivedRectanglesLeaveTheOriginal) {
	const iRect r(0, 0, 10, 10);
	ExpectRect(r.Offset(3, -2), 3, -2, 13, 8);
	ExpectRect(r.Grow(2), -2, -2, 12, 12);
	ExpectRect(r.Grow(-1), 1, 1, 9, 9);
	// Each argument moves one edge inwards, in the order sx, sy, ex, ey: 0 + 1, 0 + 2, 10 - 3, 10
	// - 4.
	ExpectRect(r.Cropped(1, 2, 3, 4), 1, 2, 7, 6);
	ExpectRect(r, 0, 0, 10, 10);
}

TEST(Rect, InsideIsStrict) {
	const iRect r = iRect::FromWidthHeight(10, 20, 5, 5);
	struct Case {
		int x, y;
		bool inside;
	} cases[] = {
	    {11, 22, true},  {14, 24, true},                                    // interior
	    {10, 22, false}, {15, 22, false}, {11, 20, false}, {11, 25, false}, // each border
	    {9, 22, false},  {11, 26, false},                                   // beyond
	};
	for (const Case &c : cases)
		EXPECT_EQ(r.Inside(c.x, c.y), c.inside) << c.x << ", " << c.y;

	EXPECT_FALSE(iRect(2, 3).Inside(2, 3)); // an empty rectangle holds no point
}

// The first rectangle lies far outside the box but is 10 by 10, so it fits: position is ignored
// and equal size is enough.
TEST(Rect, FitsInsideComparesSizesOnly) {
	const fRect box(0, 0, 10, 10);
	EXPECT_TRUE(fRect(100, 100, 110, 110).FitsInside(box));
	EXPECT_TRUE(fRect(-50, 3, -45, 4).FitsInside(box));
	EXPECT_FALSE(fRect(0, 0, 10.5f, 1).FitsInside(box));
	EXPECT_FALSE(fRect(0, 0, 1, 11).FitsInside(box));
}

// Borders count here, unlike in Inside: a start at 10 touches the end at 10, while 11 is apart.
TEST(Rect, IntersectsCountsTouchingRectangles) {
	const iRect a(0, 0, 10, 10);
	struct Case {
		iRect b;
		bool intersects;
	} cases[] = {
	    {{5, 5, 15, 15}, true},    // overlap
	    {{2, 2, 3, 3}, true},      // contained
	    {{-5, -5, 20, 20}, true},  // containing
	    {{10, 0, 20, 10}, true},   // shared edge
	    {{10, 10, 20, 20}, true},  // shared corner
	    {{11, 0, 20, 10}, false},  // right of it
	    {{0, 11, 10, 20}, false},  // below it
	    {{-10, 0, -1, 10}, false}, // left of it
	    {{0, -10, 10, -1}, false}, // above it
	};
	for (const Case &c : cases) {
		EXPECT_EQ(a.Intersects(c.b), c.intersects) << c.b.sx << ", " << c.b.sy << ", " << c.b.ex << ", " << c.b.ey;
		EXPECT_EQ(c.b.Intersects(a), c.intersects);
	}
}

// On each axis the expected result is the middle two of the four edge values in ascending order:
// 0, 5, 10, 15 gives 5 to 10, and 0, 1, 3, 4 gives 1 to 3. A result with positive size therefore
// does not prove an overlap; Intersects tells the two cases apart.
TEST(Rect, IntersectionIsTheCommonAreaOrTheGap) {
	struct Case {
		fRect a, b, expected;
	} cases[] = {
	    {{0, 0, 10, 10}, {5, 2, 15, 8}, {5, 2, 10, 8}},
	    {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}}, // shared edge: zero width
	    {{0, 0, 1, 1}, {3, 0, 4, 1}, {1, 0, 3, 1}},         // apart on X: the gap between them
	    {{0, 0, 1, 1}, {0, 5, 1, 6}, {0, 1, 1, 5}},         // apart on Y
	    {{0, 0, 1, 1}, {3, 4, 5, 6}, {1, 1, 3, 4}},         // apart on both axes
	};
	for (const Case &c : cases) {
		ExpectRect(c.a.Intersection(c.b), c.expected.sx, c.expected.sy, c.expected.ex, c.expected.ey);
		ExpectRect(c.b.Intersection(c.a), c.expected.sx, c.expected.sy, c.expected.ex, c.expected.ey);
	}
}

TEST(Rect, Scaling) {
	ExpectRect(iRect(1, -2, 3, 4) * 3, 3, -6, 9, 12);
	ExpectRect(fRect(1, 2, 3, 4) * 0.5f, 0.5f, 1.f, 1.5f, 2.f);
	// Integer rectangles divide each value, truncating toward zero.
	ExpectRect(iRect(5, 7, 9, 11) / 2, 2, 3, 4, 5);
	ExpectRect(iRect(-5, -7, 9, 11) / 2, -2, -3, 4, 5);
	ExpectRect(fRect(1, 2, 3, 4) / 2, 0.5f, 1.f, 1.5f, 2.f);
	// Float rectangles multiply by the reciprocal, which differs from a division for some values.
	const float three = 3, third = 1 / three;
	const float five = 5, seven = 7, ten = 10;
	// If both expressions gave the same float, the next check could not tell the reciprocal from a
	// division.
	ASSERT_NE(ten * third, ten / three);
	ExpectRect(fRect(five, seven, 9, ten) / 3, five * third, seven * third, 3.f, ten * third);
}

TEST(Point, ConstructionAndSet) {
	vx::iPoint p;
	EXPECT_EQ(p.x, 0);
	EXPECT_EQ(p.y, 0);
	p.Set(-3, 4);
	EXPECT_EQ(p.x, -3);
	EXPECT_EQ(p.y, 4);
	const vx::fPoint q(1.5f, -2.5f);
	EXPECT_EQ(q.x, 1.5f);
	EXPECT_EQ(q.y, -2.5f);
}

} // namespace
