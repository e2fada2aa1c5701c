/*
 * Checks the line lists built from a Geometry's normals and tangent frames: each polygon corner
 * adds one line, stored as two neighbouring positions with a colour for each, and the builders
 * refuse a geometry that lacks the vectors they draw.
 */
#include "engine/geometry/geometry_debug_lines.h"

#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

namespace {

using vx::Color;
using vx::Vector3;
using vx::core::DebugLines;
using vx::core::Geometry;

TEST(GeometryDebugLines, OneLinePerCorner) {
	Geometry g;
	vx::test::BuildFold(g);
	DebugLines lines, t_lines, b_lines;
	EXPECT_FALSE(vx::core::BuildGeometryNormalLines(g, Color(1, 0, 0), 0.1f, lines)) << "no normals";
	EXPECT_EQ(lines.count, 0u);

	ASSERT_TRUE(g.ComputeVertexNormal());
	ASSERT_TRUE(vx::core::BuildGeometryNormalLines(g, Color(1, 0, 0), 0.5f, lines));
	ASSERT_EQ(lines.count, 6u);
	// Line i takes positions 2i and 2i + 1, so corner 3 is at 6 and 7.
	ASSERT_EQ(lines.positions.count(), 12u);
	EXPECT_EQ(lines.positions[6], Vector3(0, 0, 1)) << "corner 3 is vertex 1, first of the second face";
	EXPECT_EQ(lines.positions[7], Vector3(0.5f, 0, 1)) << "along that face's normal (1, 0, 0)";
	EXPECT_EQ(lines.colors[11].r, 1.f);

	EXPECT_FALSE(vx::core::BuildGeometryTangentLines(g, Color(), Color(), 0.1f, t_lines, b_lines));
	g.AllocateVertexTangent(6);
	for (uint32_t i = 0; i < 6; ++i)
		g.VertexTangentFrame[i] = {Vector3(1, 0, 0), Vector3(0, 0, 1)};
	ASSERT_TRUE(vx::core::BuildGeometryTangentLines(g, Color(1, 0, 0), Color(0, 0, 1), 2.f, t_lines, b_lines));
	EXPECT_EQ(t_lines.count, 6u);
	EXPECT_EQ(b_lines.positions[1], Vector3(0, 0, 2));
	EXPECT_EQ(b_lines.colors[1].b, 1.f);

	// Corners whose vertex does not exist draw nothing at all.
	g.PrimitiveBinding[4] = 17;
	// Corner 4 now names a missing vertex, and the six lines from the earlier call are cleared as
	// well.
	EXPECT_FALSE(vx::core::BuildGeometryNormalLines(g, Color(), 0.1f, lines));
	EXPECT_EQ(lines.count, 0u);
}

} // namespace
