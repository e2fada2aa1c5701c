// Building navigation meshes from core geometries: layers, the cell counts each agent size gives,
// the winding Recast takes for up, and geometries that must fail a layer before Recast sees them.
#include "engine/geometry/geometry.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/navigation/navigation_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vx::test {
namespace {

using core::CreateNavigationGeometry;
using core::NavigationConfig;
using core::NavigationLayer;

NavigationConfig Layers(std::initializer_list<NavigationLayer> layers) {
	NavigationConfig config;
	config.clear();
	for (const NavigationLayer &layer : layers)
		config.push_back(layer);
	return config;
}

TEST(NavigationConfigTest, NewConfigurationHoldsOneDefaultLayerWithRoomForEight) {
	NavigationConfig config;
	ASSERT_EQ(config.size(), 1u);
	EXPECT_GE(config.capacity(), 8u);
	EXPECT_EQ(config[0].agent_radius, 0.6f);
	EXPECT_EQ(config[0].agent_height, 0.5f);
	EXPECT_EQ(config[0].max_slope, 0.6f);
}

TEST(NavigationMeshBuilderTest, FloorPlanBuildsOneLayerBoxedByTheVertices) {
	RecordedLog log;
	shared_ptr<core::Geometry> geometry = FloorPlan().Build();
	auto navigation = CreateNavigationGeometry(*geometry, NavigationConfig());
	ASSERT_TRUE(navigation);
	EXPECT_EQ(navigation->GetLayerCount(), 1u);
	ASSERT_NE(navigation->GetNavMesh(0), nullptr);
	EXPECT_EQ(navigation->GetNavMesh(1), nullptr);
	EXPECT_EQ(navigation->GetMinMax(), geometry->ComputeMinMax());
	EXPECT_EQ(navigation->GetMinMax(), MinMax(Vector3(-10, 0, -10), Vector3(10, 2, 10)));
	ASSERT_EQ(navigation->GetConfig().size(), 1u);
	EXPECT_EQ(navigation->GetConfig()[0].agent_radius, 0.6f);
	// The floor on both sides is walkable; under the wall and on top of it (too narrow) nothing is.
	EXPECT_TRUE(Covers(*navigation->GetNavMesh(0), -5, -5));
	EXPECT_TRUE(Covers(*navigation->GetNavMesh(0), -5, 5));
	EXPECT_FALSE(Covers(*navigation->GetNavMesh(0), -5, 0));
	EXPECT_TRUE(log.Take().empty());
}

// The walkable edge keeps the agent radius, in whole cells of 0.3 rounded up in single precision,
// from the floor's border: 0.3 gives 1 cell, 0.31 and 0.6 give 2, 1.2 gives 4.
TEST(NavigationMeshBuilderTest, AgentRadiusRoundsUpToWholeCells) {
	PolygonSoup soup;
	soup.AddFloor(-10, -10, 10, 10);
	shared_ptr<core::Geometry> geometry = soup.Build();
	const float radii[] = {0.3f, 0.31f, 0.6f, 1.2f};
	const int cells[] = {1, 2, 2, 4};
	auto navigation = CreateNavigationGeometry(
	    *geometry, Layers({{0.3f, 0.5f, 0.6f}, {0.31f, 0.5f, 0.6f}, {0.6f, 0.5f, 0.6f}, {1.2f, 0.5f, 0.6f}}));
	ASSERT_EQ(navigation->GetLayerCount(), 4u);
	for (int i = 0; i < 4; ++i)
		ASSERT_NE(navigation->GetNavMesh(i), nullptr) << radii[i];
	const float edge_of_one_cell = MaxX(*navigation->GetNavMesh(0));
	for (int i = 1; i < 4; ++i)
		EXPECT_NEAR(edge_of_one_cell - MaxX(*navigation->GetNavMesh(i)), 0.3f * (cells[i] - 1), 1e-4f)
		    << "radius " << radii[i];
}

// Two layers, the second for a tall agent: walkable height 10 cells (2.0) does not fit under a
// slab 1.5 above the floor, 3 cells (0.5) do.
TEST(NavigationMeshBuilderTest, EachLayerHasItsOwnClearance) {
	PolygonSoup soup;
	soup.AddFloor(-10, -10, 10, 10);
	soup.AddBox({-10, 1.5f, -10}, {10, 1.7f, 0});
	shared_ptr<core::Geometry> geometry = soup.Build();
	auto navigation = CreateNavigationGeometry(*geometry, Layers({{0.6f, 0.5f, 0.6f}, {1.2f, 2.0f, 45}}));
	ASSERT_EQ(navigation->GetLayerCount(), 2u);
	ASSERT_NE(navigation->GetNavMesh(0), nullptr);
	ASSERT_NE(navigation->GetNavMesh(1), nullptr);
	core::NavigationPath path;
	// Under the slab, at floor level.
	const Vector3 under(0, 0, -5), open(0, 0, 5);
	for (uint32_t layer = 0; layer < 2; ++layer) {
		ASSERT_TRUE(navigation->FindPath(open, under, path, layer));
		ASSERT_GT(path.GetPointCount(), 0u);
		const Vector3 last = path.GetPoint(path.GetPointCount() - 1);
		if (layer == 0)
			EXPECT_LT(last.Dist(under), 0.01f) << "the short agent walks under the slab";
		else
			EXPECT_GT(last.Dist(under), 3.0f) << "the tall agent stops short of it";
	}
}

// Recast takes a triangle as walkable by the Y of (B - A) x (C - A), the same cross product the
// geometry's own polygon normal uses: a floor facing up in the geometry is walkable as it is, and
// one facing down is not.
TEST(NavigationMeshBuilderTest, FloorFacingUpInTheGeometryIsWalkable) {
	PolygonSoup up, down;
	up.AddFloor(-10, -10, 10, 10);
	down.AddCeiling(-10, -10, 10, 10, 0);
	shared_ptr<core::Geometry> up_geometry = up.Build(), down_geometry = down.Build();
	ASSERT_TRUE(up_geometry->ComputePolygonNormal(true));
	ASSERT_GT(up_geometry->PrimitiveNormal[0].y, 0.99f);

	RecordedLog log;
	auto walkable = CreateNavigationGeometry(*up_geometry, NavigationConfig());
	ASSERT_NE(walkable->GetNavMesh(0), nullptr);
	EXPECT_TRUE(Covers(*walkable->GetNavMesh(0), 0, 0));
	auto unwalkable = CreateNavigationGeometry(*down_geometry, NavigationConfig());
	EXPECT_TRUE(unwalkable->GetNavMesh(0) == nullptr || !Covers(*unwalkable->GetNavMesh(0), 0, 0));
}

// Polygons of more than three corners are cut into fans: a pentagon floor walks like the same
// floor made of triangles.
TEST(NavigationMeshBuilderTest, LargerPolygonsAreCutIntoFans) {
	PolygonSoup fan, triangles;
	fan.Add({{-10, 0, -10}, {-10, 0, 10}, {0, 0, 12}, {10, 0, 10}, {10, 0, -10}});
	triangles.Add({{-10, 0, -10}, {-10, 0, 10}, {0, 0, 12}});
	triangles.Add({{-10, 0, -10}, {0, 0, 12}, {10, 0, 10}});
	triangles.Add({{-10, 0, -10}, {10, 0, 10}, {10, 0, -10}});
	auto from_fan = CreateNavigationGeometry(*fan.Build(), NavigationConfig());
	auto from_triangles = CreateNavigationGeometry(*triangles.Build(), NavigationConfig());
	ASSERT_NE(from_fan->GetNavMesh(0), nullptr);
	ASSERT_NE(from_triangles->GetNavMesh(0), nullptr);
	EXPECT_EQ(MeshTriangles(*from_fan->GetNavMesh(0)), MeshTriangles(*from_triangles->GetNavMesh(0)));
	EXPECT_TRUE(Covers(*from_fan->GetNavMesh(0), 5, 5));
	EXPECT_TRUE(Covers(*from_fan->GetNavMesh(0), -5, -5));
}

// A geometry Recast cannot take fails every layer with one error line per layer and no mesh; the
// object is returned all the same, boxed by the vertices.
struct UnusableCase {
	const char *name;
	void (*spoil)(core::Geometry &);
	const char *line;
};

void IndexPastTheVertices(core::Geometry &g) { g.PrimitiveBinding[5] = g.GetVertexCount(); }
void ShortBinding(core::Geometry &g) { g.PrimitiveBinding.resize(g.PrimitiveBinding.count() - 1); }
void NotANumber(core::Geometry &g) { g.SetVertex(2, Vector3(std::nanf(""), 0, 0)); }
void Infinite(core::Geometry &g) { g.SetVertex(2, Vector3(0, std::numeric_limits<float>::infinity(), 0)); }
void HugeBox(core::Geometry &g) {
	g.SetVertex(0, Vector3(-1e30f, 0, -1e30f));
	g.SetVertex(2, Vector3(1e30f, 0, 1e30f));
}
void LargeGrid(core::Geometry &g) {
	// 30,000 x 30,000 cells of 0.3: every side fits in 16 bits, the area does not fit in memory.
	g.SetVertex(0, Vector3(-4500, 0, -4500));
	g.SetVertex(2, Vector3(4500, 0, 4500));
}

TEST(NavigationMeshBuilderTest, UnusableGeometriesFailEveryLayerWithTheirReason) {
	const UnusableCase cases[] = {
	    {"index past the vertices", IndexPastTheVertices, "error|Navigation: Polygon vertex index out of range."},
	    {"binding shorter than the polygons", ShortBinding,
	     "error|Navigation: Polygon binding is shorter than the polygons."},
	    {"NaN position", NotANumber, "error|Navigation: Vertex position is not finite."},
	    {"infinite position", Infinite, "error|Navigation: Vertex position is not finite."},
	    {"huge box", HugeBox, "error|Navigation: Could not create solid height field."},
	    {"grid too large for one piece", LargeGrid, "error|Navigation: Could not create solid height field."},
	};
	for (const UnusableCase &c : cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<core::Geometry> geometry = FloorPlan().Build();
		c.spoil(*geometry);
		RecordedLog log;
		auto navigation = CreateNavigationGeometry(*geometry, Layers({{0.6f, 0.5f, 0.6f}, {0.3f, 0.5f, 0.6f}}));
		ASSERT_TRUE(navigation);
		EXPECT_EQ(navigation->GetLayerCount(), 2u);
		EXPECT_EQ(navigation->GetNavMesh(0), nullptr);
		EXPECT_EQ(navigation->GetNavMesh(1), nullptr);
		EXPECT_EQ(log.Take(), std::vector<std::string>(2, c.line));
		core::NavigationPath path;
		path.GetPoints().resize(1);
		EXPECT_FALSE(navigation->FindPath(Vector3(-5, 0, -5), Vector3(-5, 0, 5), path, 0));
		EXPECT_EQ(path.GetPointCount(), 1u);
	}
}

// Geometries Recast takes but that hold nothing walkable: no polygons at all, no vertices, only
// polygons of two corners, every vertex at one point, a wall alone. The layer fails as the
// dependency decides, never past its memory, and queries on it answer false.
TEST(NavigationMeshBuilderTest, GeometriesWithoutWalkableGroundGiveNoMesh) {
	PolygonSoup nothing, no_polygons, two_corners, one_point, wall;
	no_polygons.vertices = {{0, 0, 0}, {1, 0, 1}};
	two_corners.Add({{-10, 0, -10}, {10, 0, 10}});
	two_corners.Add({{-10, 0, 10}, {10, 0, -10}});
	one_point.Add({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
	wall.Add({{-10, 0, 0}, {-10, 2, 0}, {10, 2, 0}, {10, 0, 0}});
	const PolygonSoup *soups[] = {&no_polygons, &nothing, &two_corners, &one_point, &wall};
	for (const PolygonSoup *soup : soups) {
		SCOPED_TRACE(soup->vertices.size());
		shared_ptr<core::Geometry> geometry = soup->Build();
		RecordedLog log;
		auto navigation = CreateNavigationGeometry(*geometry, NavigationConfig());
		ASSERT_EQ(navigation->GetLayerCount(), 1u);
		const bool walkable = navigation->GetNavMesh(0) && !MeshTriangles(*navigation->GetNavMesh(0)).empty();
		EXPECT_FALSE(walkable);
		std::vector<std::string> lines = log.Take();
		if (!navigation->GetNavMesh(0)) {
			ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
			EXPECT_EQ(lines[0].rfind("error|", 0), 0u) << lines[0];
		}
		core::NavigationPath path;
		EXPECT_EQ(navigation->FindPath(Vector3(0, 0, 0), Vector3(1, 0, 1), path, 0),
		          navigation->GetNavMesh(0) != nullptr);
		EXPECT_EQ(path.GetPointCount(), 0u);
	}
}

// Agent sizes no build can use fail their own layer only.
TEST(NavigationMeshBuilderTest, ImpossibleAgentsFailTheirLayerOnly) {
	const NavigationLayer bad[] = {{std::nanf(""), 0.5f, 0.6f},
	                               {-1, 0.5f, 0.6f},
	                               {0.6f, -1, 0.6f},
	                               {1e30f, 0.5f, 0.6f},
	                               {0.6f, 1e30f, 0.6f},
	                               {0.6f, std::numeric_limits<float>::infinity(), 0.6f},
	                               {40, 0.5f, 0.6f}};
	shared_ptr<core::Geometry> geometry = FloorPlan().Build();
	for (const NavigationLayer &layer : bad) {
		SCOPED_TRACE(testing::Message() << layer.agent_radius << " " << layer.agent_height);
		RecordedLog log;
		auto navigation = CreateNavigationGeometry(*geometry, Layers({layer, NavigationLayer{}}));
		EXPECT_EQ(navigation->GetNavMesh(0), nullptr);
		EXPECT_NE(navigation->GetNavMesh(1), nullptr);
		EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Navigation: Invalid navigation layer."});
	}
}

TEST(NavigationMeshBuilderTest, EmptyConfigurationBuildsNothing) {
	NavigationConfig none;
	none.clear();
	auto navigation = CreateNavigationGeometry(*FloorPlan().Build(), none);
	EXPECT_EQ(navigation->GetLayerCount(), 0u);
	EXPECT_EQ(navigation->GetMinMax(), MinMax(Vector3(-10, 0, -10), Vector3(10, 2, 10)));
}

} // namespace
} // namespace vx::test
