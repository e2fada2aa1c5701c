/*
 * Builds every kind of mesh that the Plus object generates and checks it against hand-derived
 * values: element counts, generated names, corner order, normals, UVs and the log line left by a
 * refused argument. Each result is owned by a unique_ptr as soon as it is made. Vertices are
 * shared between polygons, while normals, UVs, colours and tangents are stored per polygon corner,
 * so the checks go from a corner index through PrimitiveBinding to reach a position. The crease
 * test recomputes normals and compares them with a separate reference walk.
 */
#include "engine/plus/plus.h"

#include "engine/geometry/geometry.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/corner_walk_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::Vector2;
using vx::Vector3;
using vx::core::Geometry;
using vx::test::RecordedLog;
using Owned = std::unique_ptr<Geometry>;

// Expected element counts of one mesh. A binding is one polygon corner, so bindings is the sum of
// the polygons' vertex counts: 6 quads of a cube give 24. Colours, normals and tangents are either
// 0 or equal to that number.
struct Counts {
	uint32_t vertices, polygons, bindings, uv_channels, colors, normals, tangents;
};

// The label is appended to each check, so a failure inside the table loop tells which mesh it came
// from.
void ExpectCounts(const Geometry &g, const Counts &c, const std::string &what) {
	EXPECT_EQ(g.GetVertexCount(), c.vertices) << what;
	EXPECT_EQ(g.GetPolygonCount(), c.polygons) << what;
	EXPECT_EQ(g.PrimitiveBinding.count(), c.bindings) << what;
	EXPECT_EQ(g.GetUVCount(), c.uv_channels) << what;
	// UV set 0 is compared only when a channel exists; cones and capsules have none.
	if (g.GetUVCount()) {
		EXPECT_EQ(g.VertexUVSet[0].count(), c.bindings) << what;
	}
	EXPECT_EQ(g.GetRgbCount(), c.colors) << what;
	EXPECT_EQ(g.GetVertexNormalCount(), c.normals) << what;
	EXPECT_EQ(g.GetVertexTangentCount(), c.tangents) << what;
}

TEST(GeneratedMeshes, CountsNamesAndMaterials) {
	vx::Plus plus;
	const float heights[6] = {0, 1, 2, 3, 4, 5};
	vx::array<float> grid;
	grid.resize(6);
	for (uint32_t i = 0; i < 6; ++i)
		grid[i] = heights[i];
	struct Case {
		const char *what;
		std::function<Geometry *()> make;
		Counts counts;
		const char *name;
	};
	const std::string mat = "@core/materials/default.mat";
	// The counts follow from slices and rings. A sphere of 6 rings and 16 slices has 7 circles of
	// 16 plus 2 poles, 114 vertices; 32 pole triangles and 96 quads make 128 polygons and 96 + 384
	// = 480 corners. A cone of 200 slices has 200 side triangles and a base fan of 198, so 398
	// polygons and 1194 corners. A cylinder of 128 slices still closes each cap with one polygon:
	// 128 quads + 2 caps = 130.
	const Case cases[] = {
	    {"capsule",
	     [&] { return plus.CreateCapsule(); },
	     {226, 240, 928, 0, 0, 928, 0},
	     "@gen/capsule_0.5000_2.0000_6_16_@core/materials/default.mat"},
	    {"cone",
	     [&] { return plus.CreateCone(); },
	     {17, 17, 64, 0, 0, 64, 0},
	     "@gen/cone_0.5000_1.0000_16_@core/materials/default.mat"},
	    {"cube",
	     [&] { return plus.CreateCube(); },
	     {8, 6, 24, 1, 0, 24, 24},
	     "@gen/cube_1.0000_1.0000_1.0000_@core/materials/default.mat"},
	    {"cylinder",
	     [&] { return plus.CreateCylinder(); },
	     {32, 18, 96, 1, 0, 96, 96},
	     "@gen/cylinder_0.5000_1.0000_16_@core/materials/default.mat"},
	    {"plane",
	     [&] { return plus.CreatePlane(); },
	     {4, 1, 4, 1, 4, 4, 4},
	     "@gen/plane_1.0000_1.0000_1_@core/materials/default.mat"},
	    {"plane of 2",
	     [&] { return plus.CreatePlane(2, 3, 2, "x.mat"); },
	     {9, 4, 16, 1, 16, 16, 16},
	     "@gen/plane_2.0000_3.0000_2_x.mat"},
	    {"sphere",
	     [&] { return plus.CreateSphere(); },
	     {114, 128, 480, 1, 0, 480, 480},
	     "@gen/sphere_0.5000_6_16_@core/materials/default.mat"},
	    {"sphere without rings",
	     [&] { return plus.CreateSphere(1, 0, 3); },
	     {5, 6, 18, 1, 0, 18, 18},
	     "@gen/sphere_1.0000_0_3_@core/materials/default.mat"},
	    {"height map",
	     [&] { return plus.CreateGeometryFromHeightmap(3, 2, grid); },
	     {6, 2, 8, 1, 8, 8, 8},
	     "@gen/geo_heightmap_3_2_1.0000"},
	    {"cone of 200 slices: a fan base",
	     [&] { return plus.CreateCone(1, 1, 200); },
	     {201, 398, 1194, 0, 0, 1194, 0},
	     "@gen/cone_1.0000_1.0000_200_@core/materials/default.mat"},
	    {"cylinder of 300 slices: fan caps",
	     [&] { return plus.CreateCylinder(1, 1, 300); },
	     {600, 896, 2988, 1, 0, 2988, 2988},
	     "@gen/cylinder_1.0000_1.0000_300_@core/materials/default.mat"},
	    {"cylinder of 128 slices: one polygon per cap",
	     [&] { return plus.CreateCylinder(1, 1, 128); },
	     {256, 130, 768, 1, 0, 768, 768},
	     "@gen/cylinder_1.0000_1.0000_128_@core/materials/default.mat"},
	};
	for (const Case &c : cases) {
		Owned g(c.make());
		ASSERT_NE(g, nullptr) << c.what;
		// A new geometry comes with no reference counted, which is why a plain unique_ptr can own
		// it here.
		EXPECT_EQ(g->get_refcount(), 0) << c.what;
		ExpectCounts(*g, c.counts, c.what);
		// Floats appear in the name with four decimals and integers as they are, followed by the
		// material path. The height map's name carries only width, height and scale.
		EXPECT_STREQ(g->GetName().text(), c.name) << c.what;
		ASSERT_EQ(g->GetMaterialCount(), 1u) << c.what;
		// This case passes its own material; the others, the height map included, fall back to the
		// default path.
		if (std::string(c.what) != "plane of 2") {
			EXPECT_EQ(g->GetMaterial(0), mat) << c.what;
		}
		for (uint32_t p = 0; p < g->GetPolygonCount(); ++p) {
			ASSERT_EQ(g->GetPolygonMaterialIndex(p), 0) << c.what;
			// The limit behind the fans in the table: a cap of 128 slices fits in one polygon, one
			// of 200 or 300 has to be split into triangles.
			ASSERT_LE(g->GetPolygonVertexCount(p), 128) << c.what;
		}
		// White has four channels of 1, which add up to 4. Meshes without colours skip the loop.
		for (uint32_t i = 0; i < g->GetRgbCount(); ++i)
			ASSERT_EQ(g->GetRgb(i).r + g->GetRgb(i).g + g->GetRgb(i).b + g->GetRgb(i).a, 4.f) << c.what;
		RecordedLog log;
		EXPECT_TRUE(g->Validate()) << c.what;
	}
}

TEST(GeneratedMeshes, TheCube) {
	vx::Plus plus;
	Owned cube(plus.CreateCube(2, 4, 6));
	ASSERT_NE(cube, nullptr);
	// Sides of 2, 4 and 6 give half extents of 1, 2 and 3. Vertices 0 to 3 are the top ring, and 4
	// to 7 lie below them in the same order.
	const Vector3 positions[8] = {{-1, 2, 3},  {1, 2, 3},  {1, 2, -3},  {-1, 2, -3},
	                              {-1, -2, 3}, {1, -2, 3}, {1, -2, -3}, {-1, -2, -3}};
	for (uint32_t v = 0; v < 8; ++v)
		EXPECT_EQ(cube->GetVertex(v), positions[v]) << v;
	// Each run of four indices is one face, in the order of the faces array below: 3, 2, 6, 7 all
	// have z = -3 and belong to the normal (0, 0, -1).
	const std::vector<uint32_t> binding = {0, 1, 2, 3, 3, 2, 6, 7, 7, 6, 5, 4, 4, 5, 1, 0, 2, 1, 5, 6, 0, 3, 7, 4};
	EXPECT_EQ(std::vector<uint32_t>(cube->PrimitiveBinding.begin(), cube->PrimitiveBinding.end()), binding);
	const Vector3 faces[6] = {{0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
	// Hard edges: every corner carries its face's outward normal.
	for (uint32_t p = 0; p < 6; ++p)
		for (uint32_t c = 0; c < 4; ++c) {
			Vector3 n = cube->GetVertexNormal(4 * p + c);
			EXPECT_NEAR(n.Dot(faces[p]), 1.f, 1e-6f) << "face " << p << " corner " << c;
		}
	// The faces unfold into a cross of quarter-wide columns and rows cut at 0.33 and 0.66. The
	// comparison is exact, so the generator has to use these same rounded thirds.
	const Vector2 uvs[24] = {{0.5f, 0},      {0.5f, 0.33f},  {0.25f, 0.33f}, {0.25f, 0},    {0, 0.33f},
	                         {0.25f, 0.33f}, {0.25f, 0.66f}, {0, 0.66f},     {0.25f, 1},    {0.25f, 0.66f},
	                         {0.5f, 0.66f},  {0.5f, 1},      {0.75f, 0.66f}, {0.5f, 0.66f}, {0.5f, 0.33f},
	                         {0.75f, 0.33f}, {0.25f, 0.33f}, {0.5f, 0.33f},  {0.5f, 0.66f}, {0.25f, 0.66f},
	                         {0.75f, 0.33f}, {1, 0.33f},     {1, 0.66f},     {0.75f, 0.66f}};
	for (uint32_t i = 0; i < 24; ++i) {
		EXPECT_EQ(cube->GetUV(0, i).x, uvs[i].x) << i;
		EXPECT_EQ(cube->GetUV(0, i).y, uvs[i].y) << i;
	}
	// Tangent frames lie in each face.
	for (uint32_t i = 0; i < 24; ++i) {
		// Four corners per face, so corner i belongs to face i / 4. A tangent perpendicular to the
		// face normal lies in the face.
		EXPECT_NEAR(cube->VertexTangentFrame[i].T.Dot(faces[i / 4]), 0.f, 1e-6f) << i;
		EXPECT_NEAR(cube->VertexTangentFrame[i].T.Len(), 1.f, 1e-6f) << i;
	}

	// Equal arguments give equal names and distinct geometries; a name replaces the pattern.
	Owned again(plus.CreateCube(2, 4, 6));
	// Both cubes are alive at this point, so different addresses do prove different objects.
	EXPECT_NE(again.get(), cube.get());
	EXPECT_STREQ(again->GetName().text(), cube->GetName().text());
	Owned named(plus.CreateCube(1, 1, 1, "a.mat", "my cube"));
	EXPECT_STREQ(named->GetName().text(), "my cube");
	EXPECT_STREQ(named->GetMaterial(0), "a.mat");
	// The default path is read when a mesh is created, so a change affects the next call that
	// gives no material.
	plus.default_material_path = "@core/materials/other.mat";
	Owned other(plus.CreateCube());
	EXPECT_STREQ(other->GetMaterial(0), "@core/materials/other.mat");
}

TEST(GeneratedMeshes, ShapesOfTheRound) {
	vx::Plus plus;
	// A sphere's smooth normals point away from its centre.
	Owned sphere(plus.CreateSphere(2, 8, 24));
	ASSERT_NE(sphere, nullptr);
	// Normals are indexed by corner but positions by vertex, hence the detour through the binding.
	for (uint32_t i = 0; i < sphere->PrimitiveBinding.count(); ++i) {
		Vector3 p = sphere->GetVertex(sphere->PrimitiveBinding[i]);
		ASSERT_NEAR(p.Len(), 2.f, 1e-5f);
		// Smoothing averages flat facet normals, so the result is close to the radius direction
		// without matching it exactly.
		ASSERT_GT(sphere->GetVertexNormal(i).Dot(p.Normalized()), 0.95f) << i;
	}
	// The first UV coordinate runs from the top pole (0) to the bottom pole (1); the far edge of
	// the last slice is 1.
	EXPECT_EQ(sphere->GetUV(0, 0).x, 0.f);
	EXPECT_EQ(sphere->GetUV(0, sphere->PrimitiveBinding.count() - 1).x, 1.f);
	// The triangles around the top pole come first, three corners each. Triangle 23 is the last of
	// 24 slices, and its corner 1 is number 70.
	EXPECT_EQ(sphere->GetUV(0, 3 * 23 + 1).y, 1.f);

	// Without a straight part the capsule's second half ends on x = 0 (within rounding), with the
	// poles at -r and r.
	Owned capsule(plus.CreateCapsule(0.5f, 0.5f, 2, 8));
	ASSERT_NE(capsule, nullptr);
	// Vertices of one half without its pole: 2 rings give 3 circles of 8, so 24. Vertex 0 is the
	// first pole, 1 to 24 the first half, 25 to 48 the second, and 49 the other pole.
	uint32_t d = 8 * 3;
	EXPECT_EQ(capsule->GetVertex(0), Vector3(-0.5f, 0, 0));
	EXPECT_EQ(capsule->GetVertex(2 * d + 1), Vector3(0.5f, 0, 0));
	for (uint32_t k = 0; k < 8; ++k) {
		// Vertices 41 to 48 are the last circle of the second half, the widest one, so its radius
		// is the full 0.5.
		Vector3 p = capsule->GetVertex(d + 1 + 2 * 8 + k);
		EXPECT_NEAR(p.x, 0.f, 1e-6f) << k;
		EXPECT_NEAR(std::sqrt(p.y * p.y + p.z * p.z), 0.5f, 1e-6f) << k;
	}
	// With one, the halves sit at the ends of a straight part of height - 2 r.
	Owned long_capsule(plus.CreateCapsule(0.5f, 3, 2, 8));
	EXPECT_EQ(long_capsule->GetVertex(0), Vector3(-1.5f, 0, 0));
	// A height of 3 less two radii of 0.5 leaves a straight part of 2, from x = -1 to 1.
	EXPECT_NEAR(long_capsule->GetVertex(d + 1 + 2 * 8).x, 1.f, 1e-6f);

	// The cone's base and apex.
	Owned cone(plus.CreateCone(2, 3, 4));
	EXPECT_EQ(cone->GetVertex(4), Vector3(0, 3, 0));
	EXPECT_EQ(cone->GetVertex(0), Vector3(2, 0, 0));
	EXPECT_EQ(cone->GetPolygonVertexCount(0), 4);
	// The base comes first, then one triangle per slice. A side runs along its base edge in the
	// opposite direction (1, 0 against 0, 1), which keeps all the faces turned outwards.
	const std::vector<uint32_t> cone_binding = {0, 1, 2, 3, 1, 0, 4, 2, 1, 4, 3, 2, 4, 0, 3, 4};
	EXPECT_EQ(std::vector<uint32_t>(cone->PrimitiveBinding.begin(), cone->PrimitiveBinding.end()), cone_binding);

	// The cylinder's top cap runs backwards over the top ring.
	Owned cylinder(plus.CreateCylinder(1, 2, 4));
	EXPECT_EQ(cylinder->GetVertex(0), Vector3(1, 1, 0));
	EXPECT_EQ(cylinder->GetVertex(4), Vector3(1, -1, 0));
	// Corners 0 to 3 are the top cap, starting at the last vertex of its ring; corners 4 to 7 are
	// the bottom cap, starting at vertex 4.
	EXPECT_EQ(cylinder->PrimitiveBinding[0], 3u);
	EXPECT_EQ(cylinder->PrimitiveBinding[4], 4u);
	EXPECT_EQ(cylinder->GetUV(0, 0).x, 0.5f);
	EXPECT_EQ(cylinder->GetUV(0, 4).x, 1.f);
}

// Each generated shape's vertex normals, at the generators' crease angle and others, are those of
// the crease rule walked corner by corner: poles, apexes, caps and seams included.
TEST(GeneratedMeshes, VertexNormalsFollowTheCreaseRule) {
	vx::Plus plus;
	std::vector<std::pair<const char *, Owned>> shapes;
	shapes.emplace_back("sphere", plus.CreateSphere(1, 15, 32));
	shapes.emplace_back("sphere, few slices", plus.CreateSphere(0.5f, 1, 3));
	shapes.emplace_back("cone", plus.CreateCone(1, 2, 33));
	shapes.emplace_back("cone with a fan base", plus.CreateCone(1, 1, 130));
	shapes.emplace_back("cylinder", plus.CreateCylinder(0.5f, 2, 17));
	shapes.emplace_back("capsule", plus.CreateCapsule(0.5f, 2, 5, 19));
	shapes.emplace_back("cube", plus.CreateCube(1, 2, 3));
	shapes.emplace_back("plane", plus.CreatePlane(2, 3, 5));
	for (auto &[what, g] : shapes) {
		ASSERT_NE(g, nullptr) << what;
		// In radians: 40 degrees, about 11.5 and about 91.7. The last one is wider than a right
		// angle, so even the cube's edges are smoothed.
		for (float angle : {0.69813174f, 0.2f, 1.6f}) {
			// The shapes arrive with normals already computed, so this call must replace them for
			// each angle.
			ASSERT_TRUE(g->ComputeVertexNormal(angle, true)) << what;
			const std::vector<Vector3> expected = vx::test::ReferenceVertexNormals(*g, angle);
			ASSERT_EQ(g->GetVertexNormalCount(), expected.size()) << what;
			for (uint32_t i = 0; i < expected.size(); ++i) {
				const Vector3 n = g->GetVertexNormal(i);
				EXPECT_NEAR(n.x, expected[i].x, 2e-6f) << what << " corner " << i << " at " << angle;
				EXPECT_NEAR(n.y, expected[i].y, 2e-6f) << what << " corner " << i << " at " << angle;
				EXPECT_NEAR(n.z, expected[i].z, 2e-6f) << what << " corner " << i << " at " << angle;
			}
		}
	}
}

TEST(GeneratedMeshes, GridsAndTheirUVs) {
	vx::Plus plus;
	Owned plane(plus.CreatePlane(1, 1, 2));
	ASSERT_NE(plane, nullptr);
	EXPECT_EQ(plane->GetVertex(0), Vector3(-0.5f, 0, -0.5f));
	EXPECT_EQ(plane->GetVertex(8), Vector3(0.5f, 0, 0.5f));
	// Quad (1, 0) is polygon 2.
	const Vector2 quad[4] = {{0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}};
	for (uint32_t c = 0; c < 4; ++c) {
		// Polygon 2 starts at corner 8 because the quads before it take four corners each.
		EXPECT_EQ(plane->GetUV(0, 8 + c).x, quad[c].x) << c;
		EXPECT_EQ(plane->GetUV(0, 8 + c).y, quad[c].y) << c;
	}
	EXPECT_NEAR(plane->GetVertexNormal(0).y, 1.f, 1e-6f) << "the plane faces +Y";

	vx::array<float> heights;
	heights.resize(6);
	for (uint32_t i = 0; i < 6; ++i)
		heights[i] = float(i);
	Owned map(plus.CreateGeometryFromHeightmap(3, 2, heights, 3));
	ASSERT_NE(map, nullptr);
	// Vertex i H + k is point (i, k), whose height is at i + k W.
	EXPECT_EQ(map->GetVertex(1), Vector3(0, 1.5f, 3));
	EXPECT_EQ(map->GetVertex(4), Vector3(2, 0, 2));

	// A grid of one row has points and no polygon.
	vx::array<float> row;
	row.resize(4);
	for (float &h : row)
		h = 0;
	Owned line(plus.CreateGeometryFromHeightmap(4, 1, row));
	ASSERT_NE(line, nullptr);
	EXPECT_EQ(line->GetVertexCount(), 4u);
	// Quads need two rows: (4 - 1) * (1 - 1) = 0.
	EXPECT_EQ(line->GetPolygonCount(), 0u);
	EXPECT_TRUE(line->Validate());
}

TEST(GeneratedMeshes, ArgumentsThatCannotBeBuiltGiveNull) {
	RecordedLog log;
	vx::Plus plus;
	vx::array<float> five;
	five.resize(5);
	EXPECT_EQ(plus.CreateGeometryFromHeightmap(3, 2, five), nullptr);
	// A size mismatch is logged at debug level, while the refusals in the table below are errors.
	EXPECT_EQ(log.Take(), std::vector<std::string>{
	                          "debug|Can't create geometry, heightmap size (5) differs from width(3) * height(2)"});
	vx::array<float> six;
	six.resize(6);
	struct Case {
		const char *what;
		std::function<Geometry *()> make;
		const char *line;
	};
	// The negative grid multiplies to 6, the size of the array, so only a check of each dimension
	// can refuse it. The huge sphere needs roughly 2^31 * 65535 vertices, far past 32 bits, so its
	// counts have to be checked before they are narrowed.
	const Case cases[] = {
	    {"cone of 2 slices", [&] { return plus.CreateCone(1, 1, 2); },
	     "error|Can't create geometry, the cone needs at least 3 slices (2 given)"},
	    {"cylinder of -5 slices", [&] { return plus.CreateCylinder(1, 1, -5); },
	     "error|Can't create geometry, the cylinder needs at least 3 slices (-5 given)"},
	    {"sphere of -1 rings", [&] { return plus.CreateSphere(1, -1, 8); },
	     "error|Can't create geometry, the sphere needs at least 0 rings (-1 given)"},
	    {"capsule of 0 slices", [&] { return plus.CreateCapsule(1, 1, 2, 0); },
	     "error|Can't create geometry, the capsule needs at least 3 slices (0 given)"},
	    {"plane of 0 subdivisions", [&] { return plus.CreatePlane(1, 1, 0); },
	     "error|Can't create geometry, the plane needs at least 1 subdivisions (0 given)"},
	    {"negative grid", [&] { return plus.CreateGeometryFromHeightmap(-2, -3, six); },
	     "error|Can't create geometry, the heightmap needs at least 1 points across (-2 given)"},
	    {"sphere past 32-bit counts", [&] { return plus.CreateSphere(1, 0x7FFFFFFF, 65535); },
	     "error|Can't create geometry, the sphere has more vertices or corners than a geometry holds"},
	    {"cone of 65536 slices", [&] { return plus.CreateCone(1, 1, 65536); },
	     "error|Can't create geometry, the cone takes at most 65535 slices (65536 given)"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.make(), nullptr) << c.what;
		// The list must hold exactly this line, so a second message, or one left from the previous
		// case, fails the test.
		EXPECT_EQ(log.Take(), std::vector<std::string>{c.line}) << c.what;
	}
}

} // namespace
