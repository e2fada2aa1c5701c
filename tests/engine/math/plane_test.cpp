#include "engine/math/matrix4.h"
#include "engine/math/plane.h"

#include <gtest/gtest.h>

namespace {

using vx::Matrix4;
using vx::Vector3;
using vx::Vector4;

TEST(MakePlane, ThroughAPointWithANormal) {
	struct Case {
		const char *name;
		Vector3 point, normal;
		const Matrix4 *transform;
		Vector4 expected;
	};
	// Scale 2, then move by (0, 0, 5): the normal grows with the scale and is not renormalised.
	const Matrix4 scale_then_move(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 5);
	// A quarter turn about Y (+Z onto +X), then a move by (5, 0, 0).
	const Matrix4 turn_then_move(0, 0, -1, 0, 1, 0, 1, 0, 0, 5, 0, 0);
	const Case cases[] = {
	    {"no transform", {1, 2, 3}, {0, 0, 2}, nullptr, {0, 0, 2, -6}},
	    {"no transform, oblique", {1, 1, 0}, {1, 1, 0}, nullptr, {1, 1, 0, -2}},
	    {"identity", {1, 2, 3}, {0, -1, 0}, &Matrix4::Identity, {0, -1, 0, 2}},
	    {"scaled and moved", {0, 0, 1}, {0, 0, 1}, &scale_then_move, {0, 0, 2, -14}},
	    {"turned and moved", {0, 0, 1}, {0, 0, 1}, &turn_then_move, {1, 0, 0, -6}},
	};
	for (const Case &c : cases) {
		Vector4 plane(9, 9, 9, 9);
		vx::MakePlane(plane, c.point, c.normal, c.transform);
		EXPECT_EQ(plane.x, c.expected.x) << c.name;
		EXPECT_EQ(plane.y, c.expected.y) << c.name;
		EXPECT_EQ(plane.z, c.expected.z) << c.name;
		EXPECT_EQ(plane.w, c.expected.w) << c.name;
	}
}

} // namespace
