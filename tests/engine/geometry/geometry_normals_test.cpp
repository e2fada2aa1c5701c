#include "engine/geometry/geometry.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/corner_walk_normals.h"
#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::Vector3;
using vx::core::Geometry;
using vx::test::RecordedLog;
using vx::test::ReferenceVertexNormals;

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

namespace {

// Random meshes: polygons of 0 to 11 corners over random positions, with corners that repeat a
// vertex, corners past the vertex count, degenerate polygons, and positions whose squares
// vanish, overflow or are not numbers.
Geometry RandomMesh(std::mt19937 &random, uint32_t polygons, bool odd_cases) {
	Geometry g;
	const uint32_t vertices = 1 + random() % 200;
	std::uniform_real_distribution<float> coordinate(-1.f, 1.f);
	g.AllocateVertex(vertices);
	for (uint32_t v = 0; v < vertices; ++v)
		g.SetVertex(v, coordinate(random), coordinate(random), coordinate(random));
	if (odd_cases) {
		const Vector3 odd[] = {{1e-30f, 0, 0}, {3e38f, -3e38f, 1}, {NAN, 0, 1}, {0, INFINITY, 0}};
		for (uint32_t k = 0; k < 4 && k < vertices; ++k)
			g.SetVertex(random() % vertices, odd[k]);
	}
	g.AllocatePolygon(polygons);
	for (uint32_t p = 0; p < polygons; ++p) {
		const uint32_t pick = random() % 16;
		g.SetPolygon(p, pick < 6 ? 3 : pick < 12 ? 4 : int(random() % 12), 0);
	}
	g.AllocatePolygonBinding();
	for (uint32_t i = 0; i < g.PrimitiveBinding.count(); ++i) {
		uint32_t v = random() % vertices;
		if (odd_cases && random() % 40 == 0)
			v = vertices + random() % 3; // no such vertex
		else if (odd_cases && i && random() % 10 == 0)
			v = g.PrimitiveBinding[i - 1 - random() % (i < 3 ? i : 3)]; // a vertex used again
		g.PrimitiveBinding[i] = v;
	}
	// A triangle so small that its cross product's squares vanish: it keeps its length.
	if (odd_cases && vertices >= 3 && polygons && g.Primitive[0].Size >= 3) {
		g.SetVertex(0, 0, 0, 0), g.SetVertex(1, 1e-12f, 0, 0), g.SetVertex(2, 0, 1e-12f, 0);
		g.PrimitiveBinding[0] = 0, g.PrimitiveBinding[1] = 1, g.PrimitiveBinding[2] = 2;
	}
	return g;
}

// Each coordinate has the same bits, or both are NaN. The arithmetic fixes every number to the
// bit, but not a NaN's sign: x86 passes on the first operand's NaN, and the optimiser may swap the
// operands of a product or sum, so the sign of a NaN coordinate changes with the build.
bool SameBits(const Vector3 &a, const Vector3 &b) {
	const float p[] = {a.x, a.y, a.z}, q[] = {b.x, b.y, b.z};
	for (int i = 0; i < 3; ++i)
		if (std::memcmp(&p[i], &q[i], sizeof(float)) != 0 && !(std::isnan(p[i]) && std::isnan(q[i])))
			return false;
	return true;
}

// The polygon normal spelt out: the cross product of the first two edges divided by its length.
Vector3 PlainPolygonNormal(const Geometry &g, uint32_t p, uint32_t offset) {
	const uint32_t vertices = g.GetVertexCount();
	if (g.Primitive[p].Size < 3)
		return Vector3(0, 0, 0);
	const uint32_t *run = g.PrimitiveBinding.data() + offset;
	if (run[0] >= vertices || run[1] >= vertices || run[2] >= vertices)
		return Vector3(0, 0, 0);
	const Vector3 q0 = g.Vertex[run[0]];
	const Vector3 n = (g.Vertex[run[1]] - q0).Cross(g.Vertex[run[2]] - q0);
	const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
	if (length == 0.f)
		return n;
	const float inverse = 1.f / length;
	return Vector3(n.x * inverse, n.y * inverse, n.z * inverse);
}

} // namespace

// Whatever the order the work is done in, each polygon normal is the plain formula's to the bit:
// counts around the blocks the work is cut into, and a second pass over moved positions into the
// same array.
TEST(GeometryNormals, PolygonNormalsAreThePlainFormulaToTheBit) {
	std::mt19937 random(51);
	for (uint32_t polygons : {1u, 3u, 4u, 5u, 255u, 256u, 257u, 1029u})
		for (bool odd_cases : {false, true}) {
			Geometry g = RandomMesh(random, polygons, odd_cases);
			for (int pass = 0; pass < 2; ++pass) {
				if (pass)
					for (uint32_t v = 0; v < g.GetVertexCount(); v += 3)
						g.SetVertex(v, g.GetVertex(v) * 0.5f + Vector3(0.25f, 0, 0));
				ASSERT_TRUE(g.ComputePolygonNormal(true));
				ASSERT_EQ(g.PrimitiveNormal.count(), polygons);
				for (uint32_t p = 0, offset = 0; p < polygons; offset += g.Primitive[p].Size, ++p) {
					const Vector3 expected = PlainPolygonNormal(g, p, offset);
					EXPECT_TRUE(SameBits(g.PrimitiveNormal[p], expected))
					    << polygons << " polygons, polygon " << p << ", pass " << pass;
				}
			}
		}
}

// At a smooth vertex every corner gets the plain smoothing sum: the vertex's polygon normals
// added in polygon order, then normalised, to the bit. A curved grid of quads and triangles whose
// vertex and corner counts are not multiples of four.
TEST(GeometryNormals, SmoothVerticesGetThePlainSumToTheBit) {
	const uint32_t side = 23;
	Geometry g;
	g.AllocateVertex(side * side);
	for (uint32_t i = 0; i < side; ++i)
		for (uint32_t j = 0; j < side; ++j)
			g.SetVertex(i * side + j, float(i), 0.4f * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f), float(j));
	std::vector<std::vector<uint32_t>> corners; // vertex indices per polygon
	for (uint32_t i = 0; i + 1 < side; ++i)
		for (uint32_t j = 0; j + 1 < side; ++j) {
			const uint32_t a = i * side + j;
			if ((i + j) % 5 == 0) {
				corners.push_back({a, a + 1, a + side + 1});
				corners.push_back({a, a + side + 1, a + side});
			} else {
				corners.push_back({a, a + 1, a + side + 1, a + side});
			}
		}
	g.AllocatePolygon(uint32_t(corners.size()));
	for (uint32_t p = 0; p < corners.size(); ++p)
		g.SetPolygon(p, int(corners[p].size()), 0);
	g.AllocatePolygonBinding();
	for (uint32_t p = 0; p < corners.size(); ++p)
		g.SetPolygonBinding(p, uint32_t(corners[p].size()), corners[p].data());
	ASSERT_NE(g.PrimitiveBinding.count() % 4, 0u);

	for (float angle : {0.7f, 1.6f}) {
		ASSERT_TRUE(g.ComputeVertexNormal(angle, true));
		std::vector<Vector3> sums(g.GetVertexCount());
		for (uint32_t p = 0; p < corners.size(); ++p)
			for (uint32_t v : corners[p])
				sums[v] = sums[v] + g.PrimitiveNormal[p];
		for (uint32_t p = 0, i = 0; p < corners.size(); ++p)
			for (uint32_t v : corners[p]) {
				const Vector3 &s = sums[v];
				const float inverse = 1.f / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
				EXPECT_TRUE(SameBits(g.GetVertexNormal(i++), Vector3(s.x * inverse, s.y * inverse, s.z * inverse)))
				    << "vertex " << v << " at " << angle;
			}
	}
}

TEST(GeometryNormals, RandomMeshesMatchTheCornerWalk) {
	std::mt19937 random(7);
	for (int mesh = 0; mesh < 24; ++mesh) {
		Geometry g = RandomMesh(random, 1 + random() % 300, mesh % 2 == 1);
		// Some normals set by hand: not of unit length, or zero.
		if (mesh % 4 == 3) {
			ASSERT_TRUE(g.ComputePolygonNormal(true));
			for (uint32_t p = 0; p < g.GetPolygonCount(); p += 7)
				g.PrimitiveNormal[p] = p % 2 ? g.PrimitiveNormal[p] * 1.5f : Vector3(0, 0, 0);
		}
		for (float angle : {0.01f, 0.7f, 0.69813174f, 1.6f, 3.2f}) {
			ASSERT_TRUE(g.ComputeVertexNormal(angle, true)) << mesh;
			const std::vector<Vector3> expected = ReferenceVertexNormals(g, angle);
			ASSERT_EQ(g.GetVertexNormalCount(), expected.size());
			for (uint32_t i = 0; i < expected.size(); ++i) {
				const Vector3 &n = g.GetVertexNormal(i), &e = expected[i];
				// Not-a-number stays so.
				if (std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z)) {
					EXPECT_TRUE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z)) << mesh << " corner " << i;
					continue;
				}
				EXPECT_NEAR(n.x, e.x, 2e-6f) << mesh << " corner " << i << " at " << angle;
				EXPECT_NEAR(n.y, e.y, 2e-6f) << mesh << " corner " << i << " at " << angle;
				EXPECT_NEAR(n.z, e.z, 2e-6f) << mesh << " corner " << i << " at " << angle;
			}
		}
	}
}
