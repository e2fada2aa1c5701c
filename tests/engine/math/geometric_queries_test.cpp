/*
 * Checks closest points between points, lines and segments, intersections of a line with a plane
 * and a sphere, and barycentric weights. Results are mostly parameters along a line, as multiples
 * of its direction vector, and not distances. Two ways of failing are kept apart: the queries
 * returning a bool report false and leave their outputs untouched, while others signal degenerate
 * input through non-finite numbers. Many cases are chosen so that the float results can be
 * compared exactly.
 */
#include "engine/math/geometric_queries.h"

#include "tests/engine/math/value_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vx::Vector3;
using vx::test::ExpectSame;
namespace geometric = vx::geometric;

// One infinite or NaN component is enough to make the whole vector count as not finite.
bool IsFinite(const Vector3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(ClosestPoint, OnLinesAndSegments) {
	struct Case {
		Vector3 a, b, p;
		// The parameter is 0 at a and 1 at b, whatever the length of the line. For a = 0, b = (2,
		// 0, 0) and p = (3, 1, 0) it is 3·2 / (2·2) = 1.5, which the segment version cuts back to
		// 1.
		float line_t;
		Vector3 line_point;
		float segment_t;
		Vector3 segment_point;
	} cases[] = {
	    // beyond b: the segment clamps to b
	    {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, 1.5f, {3, 0, 0}, 1.f, {2, 0, 0}},
	    // behind a: the segment clamps to a
	    {{0, 0, 0}, {2, 0, 0}, {-1, 5, 0}, -0.5f, {-1, 0, 0}, 0.f, {0, 0, 0}},
	    // between them: both agree
	    {{1, 1, 1}, {1, 1, 5}, {7, 3, 2}, 0.25f, {1, 1, 2}, 0.25f, {1, 1, 2}},
	    // on an end point
	    {{1, 2, 3}, {3, 2, 3}, {3, 2, 3}, 1.f, {3, 2, 3}, 1.f, {3, 2, 3}},
	};
	for (const Case &c : cases) {
		// The 99s make sure the point is really written. The output pointer is optional, and the
		// calls without it must return the same parameter.
		Vector3 point(99, 99, 99);
		EXPECT_EQ(geometric::LineClosestPoint(c.a, c.b, c.p, &point), c.line_t);
		ExpectSame(point, c.line_point);
		EXPECT_EQ(geometric::LineClosestPoint(c.a, c.b, c.p), c.line_t);

		point = Vector3(99, 99, 99);
		EXPECT_EQ(geometric::SegmentClosestPoint(c.a, c.b, c.p, &point), c.segment_t);
		ExpectSame(point, c.segment_point);
		EXPECT_EQ(geometric::SegmentClosestPoint(c.a, c.b, c.p), c.segment_t);
	}
}

TEST(ClosestPoint, ZeroLengthLineIsNonFiniteButASegmentFallsBackToItsStart) {
	const Vector3 a(1, 2, 3), p(4, 5, 6);
	Vector3 point;
	// Projecting on the line divides by its squared length, here 0 / 0. Code that may meet equal
	// end points should call the segment version or check the result.
	EXPECT_FALSE(std::isfinite(geometric::LineClosestPoint(a, a, p, &point)));
	EXPECT_FALSE(IsFinite(point));

	EXPECT_EQ(geometric::SegmentClosestPoint(a, a, p, &point), 0.f);
	ExpectSame(point, a);
	// With p also equal to the start there is no distance left at all, and the answer is still
	// parameter 0.
	EXPECT_EQ(geometric::SegmentClosestPoint(a, a, a, &point), 0.f);
	ExpectSame(point, a);
}

TEST(ClosestPointToLine, ParametersOfTheMutuallyClosestPoints) {
	struct Case {
		Vector3 a0, a1, b0, b1;
		// s runs along the first line and t along the second, neither limited to 0..1. In the last
		// case (0, 0, 0) + 2·(1, 1, 0) and (2, 0, 0) + 2·(0, 1, 0) both reach (2, 2, 0).
		float s, t;
	} cases[] = {
	    // the X axis and a skew line above it
	    {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, 0.f, -1.f},
	    // skew, perpendicular: (1, 0, 0) on the first, (1, 0, 3) on the second
	    {{0, 0, 0}, {2, 0, 0}, {1, -1, 3}, {1, 1, 3}, 0.5f, 0.5f},
	    // crossing at (2, 2, 0), not perpendicular
	    {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, 2.f, 2.f},
	};
	for (const Case &c : cases) {
		float s = 42, t = 42;
		EXPECT_TRUE(geometric::LineClosestPointToLine(c.a0, c.a1, c.b0, c.b1, s, t));
		EXPECT_EQ(s, c.s);
		EXPECT_EQ(t, c.t);
	}
}

TEST(ClosestPointToLine, DegenerateLinesReportFalseAndLeaveTheOutputs) {
	struct Case {
		const char *name;
		Vector3 a0, a1, b0, b1;
	} cases[] = {
	    {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}},
	    {"opposite directions", {0, 0, 0}, {1, 0, 0}, {0, 1, 5}, {-2, 1, 5}},
	    {"the same line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
	    {"first line of zero length", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}},
	    {"second line of zero length", {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 1}},
	    // the threshold is absolute: perpendicular lines 0.005 long count as parallel
	    {"short perpendicular lines", {0, 0, 0}, {0.005f, 0, 0}, {0, 0, 1}, {0, 0.005f, 1}},
	};
	for (const Case &c : cases) {
		// Different start values for the two outputs show that neither was written nor exchanged
		// on failure.
		float s = 42, t = 43;
		EXPECT_FALSE(geometric::LineClosestPointToLine(c.a0, c.a1, c.b0, c.b1, s, t)) << c.name;
		EXPECT_EQ(s, 42.f) << c.name;
		EXPECT_EQ(t, 43.f) << c.name;
	}

	// The same directions 0.1 long are far enough from the threshold.
	float s = 42, t = 43;
	// Length matters as well as angle: these lines are still perpendicular and only 20 times
	// longer, yet now they are accepted. Geometry in very small units can be reported as parallel.
	EXPECT_TRUE(geometric::LineClosestPointToLine({0, 0, 0}, {0.1f, 0, 0}, {0, 0, 1}, {0, 0.1f, 1}, s, t));
	EXPECT_EQ(s, 0.f);
	EXPECT_EQ(t, 0.f);
}

TEST(LineIntersectPlane, ParameterOfTheCrossing) {
	struct Case {
		Vector3 origin, direction, normal, point;
		// The crossing lies at origin + t·direction, with t = (point - origin)·normal /
		// direction·normal. In the oblique case that is (4, 98, -10)·(2, 0, 0) / 2 = 8 / 2 = 4.
		// The length of the normal cancels out, and a plane behind the origin gives a negative t
		// instead of a miss.
		float t;
	} cases[] = {
	    {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 10}, 5.f},
	    // neither vector unit length, oblique line: meets x = 5 at (5, 6, 3)
	    {{1, 2, 3}, {1, 1, 0}, {2, 0, 0}, {5, 100, -7}, 4.f},
	    // plane behind the origin, normal against the direction
	    {{0, 0, 20}, {0, 0, 1}, {0, 0, -1}, {0, 0, 10}, -10.f},
	    // origin on the plane
	    {{3, 4, 10}, {1, 2, 3}, {0, 0, 1}, {0, 0, 10}, 0.f},
	};
	for (const Case &c : cases) {
		float t = 42;
		EXPECT_TRUE(geometric::LineIntersectPlane(c.origin, c.direction, c.normal, c.point, t));
		EXPECT_EQ(t, c.t);
	}
}

TEST(LineIntersectPlane, LinesAlongThePlaneReportFalse) {
	const Vector3 normal(0, 0, 1), point(0, 0, 10);
	struct Case {
		const char *name;
		Vector3 direction;
		Vector3 normal;
	} cases[] = {
	    {"parallel", {1, 0, 0}, normal},
	    {"zero direction", {0, 0, 0}, normal},
	    {"zero normal", {0, 0, 1}, {0, 0, 0}},
	    // the bounds of the parallel test are included
	    {"direction.normal = 0.000001", {1, 0, 0.000001f}, normal},
	    {"direction.normal = -0.000001", {1, 0, -0.000001f}, normal},
	};
	for (const Case &c : cases) {
		float t = 42;
		EXPECT_FALSE(geometric::LineIntersectPlane({0, 0, 0}, c.direction, c.normal, point, t)) << c.name;
		EXPECT_EQ(t, 42.f) << c.name;
	}

	float t = 42;
	// Twice the bound is already accepted and yields a parameter of about 5 million, so a true
	// result can still lie very far away.
	EXPECT_TRUE(geometric::LineIntersectPlane({0, 0, 0}, {1, 0, 0.000002f}, normal, point, t));
	EXPECT_EQ(t, 10.f / 0.000002f);
}

TEST(LineIntersectSphere, EntryAndExitParameters) {
	// The direction has unit length, so t0 and t1 are plain distances here.
	const Vector3 origin(0, 0, 0), direction(0, 0, 1);
	struct Case {
		const char *name;
		Vector3 center;
		float radius;
		float t0, t1;
	} cases[] = {
	    {"ahead", {0, 0, 10}, 2, 8, 12},        {"ahead, off the axis", {3, 0, 10}, 5, 6, 14},
	    {"origin inside", {0, 0, 1}, 2, -1, 3}, {"behind", {0, 0, -10}, 2, -12, -8},
	    {"tangent", {0, 2, 10}, 2, 10, 10},     {"zero radius on the line", {0, 0, 10}, 0, 10, 10},
	};
	// For centre (3, 0, 10) and radius 5 the half chord is sqrt(25 - 9) = 4, giving 10 - 4 = 6 and
	// 10 + 4 = 14. A tangent line counts as a hit with both values equal. Spheres around or behind
	// the origin count too, with negative parameters, so a ray query has to check the signs
	// itself.
	for (const Case &c : cases) {
		float t0 = 42, t1 = 43;
		EXPECT_TRUE(geometric::LineIntersectSphere(origin, direction, c.center, c.radius, t0, t1)) << c.name;
		EXPECT_EQ(t0, c.t0) << c.name;
		EXPECT_EQ(t1, c.t1) << c.name;
	}
}

TEST(LineIntersectSphere, MissesReportFalseAndLeaveTheOutputs) {
	struct Case {
		const char *name;
		Vector3 center;
		float radius;
	} cases[] = {
	    {"beside the line", {0, 3, 10}, 2},
	    {"zero radius off the line", {0, 0.5f, 10}, 0},
	    {"behind and beside", {0, -3, -10}, 2},
	};
	for (const Case &c : cases) {
		float t0 = 42, t1 = 43;
		EXPECT_FALSE(geometric::LineIntersectSphere({0, 0, 0}, {0, 0, 1}, c.center, c.radius, t0, t1)) << c.name;
		EXPECT_EQ(t0, 42.f) << c.name;
		EXPECT_EQ(t1, 43.f) << c.name;
	}
}

// Reversing the winding flips the sign of the projected area, but the weights are ratios of areas
// and must not change.
struct Triangle {
	const char *name;
	Vector3 a, b, c;
};

// Each triangle projects largest onto a different coordinate plane, in either winding.
const Triangle triangles[] = {
    {"XY plane", {0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
    {"XY plane, reversed", {0, 0, 0}, {0, 4, 0}, {4, 0, 0}},
    {"mostly facing X", {1, 0, 0}, {1, 3, 0}, {2, 0, 3}},
    {"mostly facing X, reversed", {1, 0, 0}, {2, 0, 3}, {1, 3, 0}},
    {"mostly facing -Y", {0, 0, 0}, {2, 1, 0}, {0, -1, 2}},
    {"mostly facing Y", {0, 0, 0}, {0, -1, 2}, {2, 1, 0}},
    {"facing (1, 1, 1)", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
};

TEST(Barycentric, VerticesGetUnitWeights) {
	for (const Triangle &tri : triangles) {
		const Vector3 vertices[] = {tri.a, tri.b, tri.c};
		for (int i = 0; i < 3; ++i) {
			float w[3] = {42, 42, 42};
			geometric::Barycentric(tri.a, tri.b, tri.c, vertices[i], w[0], w[1], w[2]);
			// The weights come back in the order of the corners a, b, c, and at a corner they must
			// be exact.
			for (int k = 0; k < 3; ++k)
				EXPECT_EQ(w[k], k == i ? 1.f : 0.f) << tri.name << ", vertex " << i << ", weight " << k;
		}
	}
}

TEST(Barycentric, PointsOfThePlaneGetTheirWeights) {
	// The weights in a row add up to 1, which keeps the point built from them in the plane of the
	// triangle. A negative weight places it beyond the edge opposite that corner.
	const float weights[][3] = {
	    {1.f / 3, 1.f / 3, 1.f / 3}, // centroid
	    {0.25f, 0.25f, 0.5f},
	    {0.5f, 0.5f, 0.f},   // on an edge
	    {-1.f, 1.f, 1.f},    // outside, beyond the edge bc
	    {2.f, -0.5f, -0.5f}, // outside, beyond a
	};
	for (const Triangle &tri : triangles) {
		for (const auto &expected : weights) {
			const Vector3 p = tri.a * expected[0] + tri.b * expected[1] + tri.c * expected[2];
			float u, v, w;
			geometric::Barycentric(tri.a, tri.b, tri.c, p, u, v, w);
			EXPECT_NEAR(u, expected[0], 1e-6f) << tri.name;
			EXPECT_NEAR(v, expected[1], 1e-6f) << tri.name;
			EXPECT_NEAR(w, expected[2], 1e-6f) << tri.name;
		}
	}
}

TEST(Barycentric, PointsOffThePlaneProjectAlongTheDroppedAxis) {
	float u, v, w;
	// The triangle lies in the XY plane, so z = 7 is ignored. In x and y, (1, 2) = 0.25·(4, 0) +
	// 0.5·(0, 4), and the first corner gets the remaining 0.25.
	geometric::Barycentric({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 2, 7}, u, v, w);
	EXPECT_EQ(u, 0.25f);
	EXPECT_EQ(v, 0.25f);
	EXPECT_EQ(w, 0.5f);
}

TEST(Barycentric, DegenerateTrianglesGiveNonFiniteWeights) {
	struct Case {
		const char *name;
		Vector3 a, b, c, p;
	} cases[] = {
	    {"collinear, p off the line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 1, 2}},
	    {"collinear, p on the line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}},
	    {"two equal corners", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}, {0, 0, 0}},
	    {"a single point", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
	};
	// A triangle without area makes the division meaningless, even for a point that sits on one of
	// its corners. Failure shows in all three weights, with no substitute value.
	for (const Case &c : cases) {
		float u = 42, v = 42, w = 42;
		geometric::Barycentric(c.a, c.b, c.c, c.p, u, v, w);
		EXPECT_FALSE(std::isfinite(u)) << c.name;
		EXPECT_FALSE(std::isfinite(v)) << c.name;
		EXPECT_FALSE(std::isfinite(w)) << c.name;
	}
}

} // namespace
