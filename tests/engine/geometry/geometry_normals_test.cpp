#include "engine/geometry/geometry.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::Vector3;
using vx::core::Geometry;
using vx::test::RecordedLog;

void ExpectNear(const Vector3 &a, const Vector3 &b, const char *what, float tolerance = 1e-6f) {
	EXPECT_NEAR(a.x, b.x, tolerance) << what;
	EXPECT_NEAR(a.y, b.y, tolerance) << what;
	EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(GeometryNormals, PolygonNormals) {
	Geometry g;
	vx::test::BuildMesh(g, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0}},
	                    {{{0, 2, 1}}, {{0, 1}}, {{0, 3, 0}}, {{0, 1, 2, 3}}});
	ASSERT_TRUE(g.ComputePolygonNormal(false));
	ASSERT_EQ(g.PrimitiveNormal.count(), 4u);
	EXPECT_EQ(g.PrimitiveNormal[0], Vector3(0, 1, 0));
	EXPECT_EQ(g.PrimitiveNormal[1], Vector3(0, 0, 0)) << "two corners";
	EXPECT_EQ(g.PrimitiveNormal[2], Vector3(0, 0, 0)) << "degenerate: the zero cross product stays";
	EXPECT_EQ(g.PrimitiveNormal[3], Vector3(0, -1, 0));

	Geometry empty;
	EXPECT_FALSE(empty.ComputePolygonNormal(true));
	EXPECT_FALSE(empty.ComputeVertexNormal(0.7f, true));
	EXPECT_FALSE(empty.ComputeVertexTangent(false, false, true));
}

TEST(GeometryNormals, CreaseAngle) {
	const float diagonal = 1.f / std::sqrt(2.f);
	struct Case {
		const char *what;
		void (*build)(Geometry &);
		float angle;
		std::vector<Vector3> expected; // per corner
	};
	const Case cases[] = {
	    {"coplanar", vx::test::BuildFlatPair, 0.7f, std::vector<Vector3>(6, Vector3(0, 1, 0))},
	    {"90 degrees at 0.7 stay hard",
	     vx::test::BuildFold,
	     0.7f,
	     {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
	    {"90 degrees at 1.6 are averaged",
	     vx::test::BuildFold,
	     1.6f,
	     {{diagonal, diagonal, 0},
	      {diagonal, diagonal, 0},
	      {0, 1, 0},
	      {diagonal, diagonal, 0},
	      {diagonal, diagonal, 0},
	      {1, 0, 0}}},
	};
	for (const Case &c : cases) {
		Geometry g;
		c.build(g);
		ASSERT_TRUE(g.ComputeVertexNormal(c.angle, false)) << c.what;
		ASSERT_EQ(g.GetVertexNormalCount(), 6u) << c.what;
		for (uint32_t i = 0; i < 6; ++i)
			ExpectNear(g.GetVertexNormal(i), c.expected[i], c.what);
	}
}

TEST(GeometryNormals, VertexNormalsAreACacheKeyedOnTheirCount) {
	Geometry g;
	vx::test::BuildFold(g);
	ASSERT_TRUE(g.ComputeVertexNormal());
	g.SetVertex(3, 0, -1, 0); // turns the second face around
	EXPECT_TRUE(g.ComputeVertexNormal());
	EXPECT_EQ(g.GetVertexNormal(5), Vector3(1, 0, 0)) << "not recomputed";
	// Polygon normals are a cache too: forcing the vertex normals reuses them.
	EXPECT_TRUE(g.ComputeVertexNormal(0.7f, true));
	EXPECT_EQ(g.GetVertexNormal(5), Vector3(1, 0, 0));
	ASSERT_TRUE(g.ComputePolygonNormal(true));
	EXPECT_TRUE(g.ComputeVertexNormal(0.7f, true));
	EXPECT_EQ(g.GetVertexNormal(5), Vector3(-1, 0, 0));
}

// A polygon using one vertex at two corners is listed twice and adds twice.
TEST(GeometryNormals, RepeatedCornersCountTwice) {
	Geometry g;
	vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
	                    {{{0, 2, 1}}, {{0, 1, 3, 0}}}); // the second is x-y plane, normal (0, 0, 1)
	ASSERT_TRUE(g.ComputeVertexNormal(1.6f, true));
	// Corner 0 of polygon 0 sums (0, 1, 0) + 2 x (0, 0, 1).
	ExpectNear(g.GetVertexNormal(0), Vector3(0, 1, 2).Normalized(), "repeated");
}

TEST(GeometryNormals, BindingThatDoesNotMatchTheCornersIsRefused) {
	RecordedLog log;
	Geometry g;
	vx::test::BuildFold(g);
	g.PrimitiveBinding.resize(5);
	log.Take();
	EXPECT_FALSE(g.ComputeVertexNormal(0.7f, true));
	EXPECT_FALSE(g.ComputeVertexTangent(false, false, true));
	auto lines = log.Take();
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0],
	          "error|The total binding count is wrong. Check that the importer did properly update this flag");
	g.PrimitiveBinding = vx::array<uint32_t>();
	EXPECT_FALSE(g.ComputeVertexNormal(0.7f, true));
	// Vertex indices past the vertex count read nothing.
	Geometry bad;
	vx::test::BuildMesh(bad, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 7}}, {{0, 1, 2}}});
	EXPECT_TRUE(bad.ComputeVertexNormal(0.7f, true));
	EXPECT_EQ(bad.PrimitiveNormal[0], Vector3(0, 0, 0));
}

// A unit square in the x-z plane with UVs along x and z.
void BuildSquare(Geometry &g) {
	vx::test::BuildMesh(g, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{{0, 1, 2, 3}}, {{0, 1}}});
	g.AllocateUVChannels(1, 6);
	const vx::Vector2 uvs[6] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
	g.SetUV(0, 0, 6, uvs);
}

TEST(GeometryTangents, FramesFollowTheUVs) {
	Geometry g;
	BuildSquare(g);
	ASSERT_TRUE(g.ComputePolygonTangent(0, true));
	// The two-corner polygon's frame is not written: it keeps what a fresh array holds.
	EXPECT_EQ(g.PrimitiveTangentFrame[1].T, Vector3(0, 0, 0));
	EXPECT_EQ(g.PrimitiveTangentFrame[1].B, Vector3(0, 0, 0));
	const vx::core::TangentFrame frame = g.PrimitiveTangentFrame[0];
	// T and B are unit, at right angles, and T x B points against the polygon's normal.
	EXPECT_NEAR(frame.T.Len(), 1.f, 1e-6f);
	EXPECT_NEAR(frame.B.Len(), 1.f, 1e-6f);
	EXPECT_NEAR(frame.T.Dot(frame.B), 0.f, 1e-6f);
	EXPECT_LE(frame.T.Cross(frame.B).Dot(g.PrimitiveNormal[0]), 0.f);
	EXPECT_FALSE(g.ComputePolygonTangent(1, true)) << "no channel 1";

	ASSERT_TRUE(g.ComputeVertexTangent(false, false, true));
	std::vector<vx::core::TangentFrame> plain(g.VertexTangentFrame.begin(), g.VertexTangentFrame.end());
	ASSERT_TRUE(g.ComputeVertexTangent(true, false, true));
	for (uint32_t i = 0; i < 4; ++i) {
		EXPECT_EQ(g.VertexTangentFrame[i].T, plain[i].T.Reversed()) << i;
		EXPECT_EQ(g.VertexTangentFrame[i].B, plain[i].B) << i;
	}
	// Without force another call changes nothing.
	ASSERT_TRUE(g.ComputeVertexTangent(false, true, false));
	EXPECT_EQ(g.VertexTangentFrame[0].T, plain[0].T.Reversed());
	g.ReverseTangentFrame(true, true);
	EXPECT_EQ(g.VertexTangentFrame[0].T, plain[0].T);
	EXPECT_EQ(g.VertexTangentFrame[0].B, plain[0].B.Reversed());
	// Negation flips the sign of zero components too.
	EXPECT_TRUE(std::signbit(g.VertexTangentFrame[0].B.y) != std::signbit(plain[0].B.y));
}

TEST(GeometryTangents, NeedUVChannelZero) {
	Geometry g;
	vx::test::BuildFold(g);
	EXPECT_FALSE(g.ComputeVertexTangent(false, false, true));
	EXPECT_EQ(g.GetVertexTangentCount(), 0u);
	EXPECT_EQ(g.GetVertexNormalCount(), 6u) << "the normals were computed on the way";
}

} // namespace

namespace {

// The crease rule walked literally, corner by corner, as the reference for the fast paths.
std::vector<Vector3> ReferenceVertexNormals(const Geometry &g, float angle) {
	std::vector<std::vector<uint32_t>> lists(g.GetVertexCount());
	uint32_t i = 0;
	for (uint32_t p = 0; p < g.GetPolygonCount(); ++p)
		for (uint32_t c = 0; c < g.Primitive[p].Size; ++c)
			lists[g.PrimitiveBinding[i++]].push_back(p);
	std::vector<Vector3> normals;
	float cos_angle = std::cos(angle);
	i = 0;
	for (uint32_t j = 0; j < g.GetPolygonCount(); ++j)
		for (uint32_t c = 0; c < g.Primitive[j].Size; ++c) {
			const Vector3 &nj = g.PrimitiveNormal[j];
			Vector3 s = nj;
			for (uint32_t other : lists[g.PrimitiveBinding[i++]])
				if (other != j && g.PrimitiveNormal[other].Dot(nj) >= cos_angle)
					s = s + g.PrimitiveNormal[other];
			normals.push_back(s.Len() ? s / s.Len() : s);
		}
	return normals;
}

// A crumpled fan: n triangles around vertex 0 with rims at alternating heights, plus a ring of
// quads, one of which uses a vertex twice.
void BuildCrumpledFan(Geometry &g, uint32_t n) {
	g.AllocateVertex(2 * n + 1);
	g.SetVertex(0, 0, 0, 0);
	for (uint32_t k = 0; k < n; ++k) {
		float a = float(k) * 6.2831855f / float(n);
		g.SetVertex(1 + k, std::cos(a), (k % 3) * 0.4f, std::sin(a));
		g.SetVertex(1 + n + k, 2 * std::cos(a), (k % 5) * 0.3f, 2 * std::sin(a));
	}
	g.AllocatePolygon(2 * n);
	for (uint32_t k = 0; k < 2 * n; ++k)
		g.SetPolygon(k, k < n ? 3 : 4, 0);
	g.AllocatePolygonBinding();
	for (uint32_t k = 0; k < n; ++k) {
		uint32_t next = (k + 1) % n;
		const uint32_t fan[3] = {0, 1 + next, 1 + k};
		g.SetPolygonBinding(k, 3, fan);
		const uint32_t quad[4] = {1 + k, 1 + next, 1 + n + next, k == 7 ? 1 + k : 1 + n + k};
		g.SetPolygonBinding(n + k, 4, quad);
	}
}

} // namespace

TEST(GeometryNormals, FastPathsMatchTheCornerWalk) {
	// 100 and 1500 corners at the centre: beyond what the small path takes, and beyond 1024.
	// Sums of 1500 normals taken in another order differ by rounding (about 1e-5 here); one
	// normal more or less would move the result by about 1 / 1500.
	for (uint32_t n : {100u, 1500u})
		for (float angle : {0.1f, 0.7f, 0.69813174f, 1.6f, 3.2f}) {
			Geometry g;
			BuildCrumpledFan(g, n);
			ASSERT_TRUE(g.ComputeVertexNormal(angle, true));
			std::vector<Vector3> expected = ReferenceVertexNormals(g, angle);
			ASSERT_EQ(g.GetVertexNormalCount(), expected.size());
			for (uint32_t i = 0; i < expected.size(); ++i)
				ExpectNear(g.GetVertexNormal(i), expected[i], "crumpled fan", n < 1024 ? 2e-6f : 5e-5f);
		}
}

// A vertex used by more corners than the list's 16-bit count lists the first 65535.
TEST(GeometryNormals, PolygonListsOfVeryBusyVertices) {
	Geometry g;
	const uint32_t triangles = 70000;
	g.AllocateVertex(3);
	g.SetVertex(1, 1, 0, 0);
	g.SetVertex(2, 0, 0, 1);
	g.AllocatePolygon(triangles);
	for (uint32_t p = 0; p < triangles; ++p)
		g.SetPolygon(p, 3, 0);
	g.AllocatePolygonBinding();
	const uint32_t corners[3] = {0, 2, 1};
	for (uint32_t p = 0; p < triangles; ++p)
		g.SetPolygonBinding(p, 3, corners);
	vx::array<vx::core::VertexPolygonList> lists;
	g.ComputeVertexPolygonList(lists);
	ASSERT_EQ(lists.count(), 3u);
	EXPECT_EQ(lists[0].count, 65535);
	EXPECT_EQ(lists[0].capacity, triangles);
	EXPECT_EQ(lists[0].polygons[65534], 65534u);
	// The normals see every corner.
	ASSERT_TRUE(g.ComputeVertexNormal(0.7f, true));
	EXPECT_EQ(g.GetVertexNormal(3 * triangles - 1), Vector3(0, 1, 0));
}

namespace {

// A gently curved grid of quads, smooth at every usual crease angle, with the cases that must
// leave the summed shortcut: a 10-corner polygon along the first row that closes on its first
// vertex, a quad that uses a vertex twice, and normals set by hand that are not of unit length.
void BuildBumpyGrid(Geometry &g, bool rough_cases) {
	const uint32_t side = 12;
	g.AllocateVertex(side * side);
	for (uint32_t i = 0; i < side; ++i)
		for (uint32_t j = 0; j < side; ++j)
			g.SetVertex(i * side + j, float(i), 0.3f * std::sin(float(i) * 0.5f) * std::cos(float(j) * 0.4f), float(j));
	const uint32_t quads = (side - 1) * (side - 1), extra = rough_cases ? 2 : 0;
	g.AllocatePolygon(quads + extra);
	for (uint32_t p = 0; p < quads; ++p)
		g.SetPolygon(p, 4, 0);
	if (rough_cases) {
		g.SetPolygon(quads, 10, 0);
		g.SetPolygon(quads + 1, 4, 0);
	}
	g.AllocatePolygonBinding();
	for (uint32_t i = 0, p = 0; i + 1 < side; ++i)
		for (uint32_t j = 0; j + 1 < side; ++j, ++p) {
			const uint32_t a = i * side + j, quad[4] = {a, a + 1, a + side + 1, a + side};
			g.SetPolygonBinding(p, 4, quad);
		}
	if (!rough_cases)
		return;
	const uint32_t ring[10] = {0, side, 2 * side, 3 * side, 3 * side + 1, 2 * side + 2, side + 2, 2, 1, 0};
	g.SetPolygonBinding(quads, 10, ring);
	const uint32_t repeated[4] = {5 * side + 5, 5 * side + 6, 6 * side + 6, 5 * side + 6};
	g.SetPolygonBinding(quads + 1, 4, repeated);
	g.ComputePolygonNormal(true);
	g.PrimitiveNormal[40] = g.PrimitiveNormal[40] * 2.f;
	g.PrimitiveNormal[41] = Vector3(0, 0, 0);
}

} // namespace

TEST(GeometryNormals, SummedVerticesMatchTheCornerWalk) {
	// The angles include creases too narrow and too wide for the shortcut's margins.
	for (bool rough_cases : {false, true})
		for (float angle : {0.01f, 0.04f, 0.7f, 1.6f, 3.1f, 3.1415927f}) {
			Geometry g;
			BuildBumpyGrid(g, rough_cases);
			// Normals set by hand are kept: their count already matches.
			ASSERT_TRUE(g.ComputeVertexNormal(angle, true));
			std::vector<Vector3> expected = ReferenceVertexNormals(g, angle);
			ASSERT_EQ(g.GetVertexNormalCount(), expected.size());
			for (uint32_t i = 0; i < expected.size(); ++i)
				ExpectNear(g.GetVertexNormal(i), expected[i], rough_cases ? "rough grid" : "smooth grid", 2e-6f);
		}
}
