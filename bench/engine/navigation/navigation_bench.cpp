/*
 * Times the building of navigation data from polygons, a path query on it, the system's query over
 * many nodes, and the rejection of a point outside every node. FloorPlan supplies the input
 * throughout: scaled by area for the two build benchmarks, at scale 1 for the queries. The build
 * and the single query each have a yardstick that makes the library calls by hand. NavigationScene
 * sets up the multi-node cases and finishes its scene update before a query is timed. The build
 * loops include freeing the result; the query loops reuse one mesh.
 */
#include "engine/geometry/geometry.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

// Navigation-mesh building and path queries against the same Recast and Detour calls made
// directly, and the system's world-space query over 1, 10 and 100 navigation nodes. The floor plan
// grows 1x, 10x and 100x in area: the build time per unit of area must stay flat.
namespace {

using vx::shared_ptr;
using vx::Vector3;
using vx::core::Geometry;
using vx::core::NavigationConfig;
using vx::core::NavigationGeometry;
using vx::core::NavigationPath;

// A floor 20·s x 20·s around the origin with a closed wall box from -10·s to 4·s in x, 1 thick and
// 2 high, as quads; s is the square root of the area factor.
shared_ptr<Geometry> FloorPlan(float s) {
	// The wall starts at the floor's edge and stops 6·s short of the opposite one, so the two
	// halves join only through that gap. At s = 1 a path between z = -5 and z = 5 at x = -5 has to
	// go round the wall's end at x = 4.
	const float f = 10 * s, w0 = -10 * s, w1 = 4 * s;
	const Vector3 corners[] = {{-f, 0, -f},    {-f, 0, f},     {f, 0, f},     {f, 0, -f},     // floor
	                           {w0, 0, -0.5f}, {w1, 0, -0.5f}, {w1, 0, 0.5f}, {w0, 0, 0.5f},  // wall bottom
	                           {w0, 2, -0.5f}, {w1, 2, -0.5f}, {w1, 2, 0.5f}, {w0, 2, 0.5f}}; // wall top
	// Winding matters, because Recast judges a triangle walkable by the upward part of its normal.
	// The first two quads, floor and wall top, wind so that it points to +y; the third, the wall's
	// underside, points down; the last four are the upright sides.
	const uint32_t quads[][4] = {{0, 1, 2, 3},  {8, 11, 10, 9}, {4, 5, 6, 7}, {5, 9, 10, 6},
	                             {7, 11, 8, 4}, {6, 10, 11, 7}, {4, 8, 9, 5}};
	shared_ptr<Geometry> geometry(new Geometry);
	geometry->AllocateVertex(12);
	for (uint32_t i = 0; i < 12; ++i)
		geometry->SetVertex(i, corners[i]);
	geometry->AllocatePolygon(7);
	for (uint32_t p = 0; p < 7; ++p)
		geometry->SetPolygon(p, 4, 0);
	// This call takes no size, so the vertex counts set just above must come first, and the
	// indices can be written only after it.
	geometry->AllocatePolygonBinding();
	for (uint32_t p = 0; p < 7; ++p)
		geometry->SetPolygonBinding(p, 4, quads[p]);
	return geometry;
}

// Turns the area factor into a side factor: 100 gives 10, so the floor goes from 20 x 20 to 200 x
// 200, 100 times the area.
float Scale(const benchmark::State &state) { return std::sqrt(float(state.range(0))); }

void BM_CreateNavigationGeometry(benchmark::State &state) {
	shared_ptr<Geometry> geometry = FloorPlan(Scale(state));
	const NavigationConfig config;
	for (auto _ : state) {
		shared_ptr<NavigationGeometry> navigation = vx::core::CreateNavigationGeometry(*geometry, config);
		benchmark::DoNotOptimize(navigation.get());
	}
	// The rate is inverted, so the counter reads as seconds per unit of area factor: 10 iterations
	// at factor 100 in 2 s give 1000 / 2 = 500 per second, shown as 0.002.
	state.counters["per_area"] = benchmark::Counter(double(state.iterations()) * state.range(0),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateNavigationGeometry)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Yardstick: the default layer's Recast pipeline and Detour mesh made directly from the same
// triangles, without checks.
void BM_RecastDetourDirect(benchmark::State &state) {
	shared_ptr<Geometry> geometry = FloorPlan(Scale(state));
	std::vector<int> triangles;
	for (uint32_t p = 0; p < geometry->GetPolygonCount(); ++p) {
		const uint32_t *run = geometry->GetPolygonBinding(p);
		// Splits each quad into a fan of two triangles with the same winding, 14 in all. The fixed
		// corners hold because FloorPlan makes nothing but quads.
		for (int c : {0, 1, 2, 0, 2, 3})
			triangles.push_back(int(run[c]));
	}
	// Recast wants a flat float array, so this relies on the vertices being three packed floats
	// each.
	const float *vertices = &geometry->Vertex[0].x;
	const int nv = int(geometry->GetVertexCount()), nt = int(triangles.size() / 3);
	const vx::MinMax box = geometry->ComputeMinMax();
	for (auto _ : state) {
		rcConfig c;
		std::memset(&c, 0, sizeof(c));
		// Height, climb and radius are in cells, 0.3 wide and 0.2 high: radius 2 is 0.6 units,
		// height 3 is 0.6 and climb 4 is 0.8. The region areas count cells too, while the detail
		// sampling distance is in world units.
		c.cs = 0.3f;
		c.ch = 0.2f;
		c.walkableSlopeAngle = 0.6f;
		c.walkableHeight = 3;
		c.walkableClimb = 4;
		c.walkableRadius = 2;
		c.maxEdgeLen = 39;
		c.maxSimplificationError = 1.3f;
		c.minRegionArea = 64;
		c.mergeRegionArea = 400;
		c.maxVertsPerPoly = 6;
		c.detailSampleDist = 1.8000001f;
		c.detailSampleMaxError = 0.2f;
		rcVcopy(c.bmin, &box.mn.x);
		rcVcopy(c.bmax, &box.mx.x);
		// Grid size is extent over cell size, rounded: 20 / 0.3 gives 67 cells a side at factor 1,
		// and 200 / 0.3 gives 667 at factor 100.
		rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
		rcContext context(true);
		rcHeightfield *solid = rcAllocHeightfield();
		rcCreateHeightfield(&context, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch);
		// Zero means not walkable. Triangles that stay unmarked are still rasterized, so the
		// wall's sides block the space they fill.
		std::vector<unsigned char> areas(size_t(nt), 0);
		rcMarkWalkableTriangles(&context, c.walkableSlopeAngle, vertices, nv, triangles.data(), nt, areas.data());
		rcRasterizeTriangles(&context, vertices, nv, triangles.data(), areas.data(), nt, *solid, c.walkableClimb);
		// The filters change which solid spans count as walkable, so they must run before the
		// compact field is built, which takes over only walkable spans.
		rcFilterLowHangingWalkableObstacles(&context, c.walkableClimb, *solid);
		rcFilterLedgeSpans(&context, c.walkableHeight, c.walkableClimb, *solid);
		rcFilterWalkableLowHeightSpans(&context, c.walkableHeight, *solid);
		rcCompactHeightfield *compact = rcAllocCompactHeightfield();
		rcBuildCompactHeightfield(&context, c.walkableHeight, c.walkableClimb, *solid, *compact);
		rcFreeHeightField(solid);
		// Pulls the walkable area back from its borders by the agent's radius, so that queries can
		// treat the agent as a point.
		rcErodeWalkableArea(&context, c.walkableRadius, *compact);
		// The region builder floods by distance to the border and needs this field first.
		rcBuildDistanceField(&context, *compact);
		rcBuildRegions(&context, *compact, 0, c.minRegionArea, c.mergeRegionArea);
		rcContourSet *contours = rcAllocContourSet();
		rcBuildContours(&context, *compact, c.maxSimplificationError, c.maxEdgeLen, *contours,
		                RC_CONTOUR_TESS_WALL_EDGES);
		rcPolyMesh *polygons = rcAllocPolyMesh();
		rcBuildPolyMesh(&context, *contours, c.maxVertsPerPoly, *polygons);
		rcPolyMeshDetail *detail = rcAllocPolyMeshDetail();
		rcBuildPolyMeshDetail(&context, *polygons, *compact, c.detailSampleDist, c.detailSampleMaxError, *detail);
		// Freed only now, because the detail mesh samples its heights from the compact field.
		rcFreeCompactHeightfield(compact);
		rcFreeContourSet(contours);
		// Recast leaves the polygon flags at zero, and a Detour filter passes only polygons that
		// share a flag bit with its include mask.
		for (int i = 0; i < polygons->npolys; ++i)
			if (polygons->areas[i] == RC_WALKABLE_AREA)
				polygons->flags[i] = 1;
		dtNavMeshCreateParams params;
		// Zeroing leaves the optional inputs, such as off-mesh connections, empty.
		std::memset(&params, 0, sizeof(params));
		// These are borrowed pointers: both meshes must live until dtCreateNavMeshData has packed
		// them into its own block, after which they can be freed.
		params.verts = polygons->verts;
		params.vertCount = polygons->nverts;
		params.polys = polygons->polys;
		params.polyAreas = polygons->areas;
		params.polyFlags = polygons->flags;
		params.polyCount = polygons->npolys;
		params.nvp = polygons->nvp;
		params.detailMeshes = detail->meshes;
		params.detailVerts = detail->verts;
		params.detailVertsCount = detail->nverts;
		params.detailTris = detail->tris;
		params.detailTriCount = detail->ntris;
		// Here the agent's sizes are in world units, unlike the cell counts above.
		params.walkableHeight = 0.5f;
		params.walkableRadius = 0.6f;
		params.walkableClimb = 0.9f;
		rcVcopy(params.bmin, polygons->bmin);
		rcVcopy(params.bmax, polygons->bmax);
		params.cs = c.cs;
		params.ch = c.ch;
		params.buildBvTree = true;
		unsigned char *data = nullptr;
		int size = 0;
		dtCreateNavMeshData(&params, &data, &size);
		dtNavMesh *mesh = dtAllocNavMesh();
		// The flag hands the data block to the mesh, which frees it in dtFreeNavMesh; freeing it
		// here as well would be a double free.
		mesh->init(data, size, DT_TILE_FREE_DATA);
		dtNavMeshQuery *query = dtAllocNavMeshQuery();
		query->init(mesh, 2048);
		rcFreePolyMesh(polygons);
		rcFreePolyMeshDetail(detail);
		benchmark::DoNotOptimize(query);
		// The query refers to the mesh, so it goes first.
		dtFreeNavMeshQuery(query);
		dtFreeNavMesh(mesh);
	}
	state.counters["per_area"] = benchmark::Counter(double(state.iterations()) * state.range(0),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecastDetourDirect)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The path around the wall, in the geometry's space.
const Vector3 path_from(-5, 0, -5), path_to(-5, 0, 5);

void BM_NavigationFindPathTo(benchmark::State &state) {
	vx::core::Navigation navigation;
	navigation.SetGeometry(vx::core::CreateNavigationGeometry(*FloorPlan(1), NavigationConfig()));
	NavigationPath path;
	for (auto _ : state) {
		bool found = navigation.FindPathTo(path_from, path_to, path);
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_NavigationFindPathTo);

// Yardstick: the same Detour query sequence on a query object of the same mesh.
void BM_DetourQueryDirect(benchmark::State &state) {
	shared_ptr<NavigationGeometry> navigation = vx::core::CreateNavigationGeometry(*FloorPlan(1), NavigationConfig());
	dtNavMeshQuery *query = dtAllocNavMeshQuery();
	// The query only points at the mesh owned by navigation, which therefore has to outlive it.
	// The second argument caps the search nodes.
	query->init(navigation->GetNavMesh(0), 2048);
	// Half sizes: the nearest polygon is sought in a box 4 x 8 x 4 around the point.
	const float extents[3] = {2, 4, 2};
	std::vector<Vector3> points;
	for (auto _ : state) {
		// The filter is set up inside the loop, so its cost is part of each measured query.
		dtQueryFilter filter;
		filter.setIncludeFlags(0xFFFF);
		filter.setExcludeFlags(0);
		for (int area = 0; area < DT_MAX_AREAS; ++area)
			filter.setAreaCost(area, 1.0f);
		dtPolyRef start = 0, end = 0, corridor[256], refs[256];
		float nearest[3], straight[256 * 3], goal[3] = {path_to.x, path_to.y, path_to.z};
		unsigned char flags[256];
		int corridor_count = 0, count = 0;
		query->findNearestPoly(&path_from.x, extents, &filter, &start, nearest);
		query->findNearestPoly(&path_to.x, extents, &filter, &end, nearest);
		query->findPath(start, end, &path_from.x, &path_to.x, &filter, corridor, &corridor_count, 256);
		// A corridor that ends in another polygon is a partial path; the goal is then moved to the
		// closest point on the last polygon reached.
		if (corridor[corridor_count - 1] != end)
			query->closestPointOnPoly(corridor[corridor_count - 1], &path_to.x, goal, nullptr);
		// With this option a point is added at every polygon edge crossed, not just at the
		// corners.
		query->findStraightPath(&path_from.x, goal, corridor, corridor_count, straight, flags, refs, &count, 256,
		                        DT_STRAIGHTPATH_ALL_CROSSINGS);
		points.assign(reinterpret_cast<const Vector3 *>(straight), reinterpret_cast<const Vector3 *>(straight) + count);
		benchmark::DoNotOptimize(points.data());
	}
	dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_DetourQueryDirect);

// A scene of n nodes 100 apart along x, each with the floor plan's navigation geometry.
struct NavigationScene {
	explicit NavigationScene(int nodes) {
		// Built once and shared by all nodes, so the node count does not multiply the mesh
		// building.
		shared_ptr<NavigationGeometry> geometry = vx::core::CreateNavigationGeometry(*FloorPlan(1), NavigationConfig());
		scene->AddSystem(system);
		for (int i = 0; i < nodes; ++i) {
			auto *node = new vx::core::Node("floor");
			// The floor is 20 wide, so at this spacing the boxes stay apart: node 0 covers x from
			// -10 to 10, node 1 from 90 to 110.
			node->AddComponent(new vx::core::Transform(Vector3(100.0f * i, 0, 0)));
			auto *navigation = new vx::core::Navigation;
			navigation->SetGeometry(geometry);
			node->AddComponent(navigation);
			scene->AddNode(node);
		}
		scene->UpdateAndCommitWaitAll();
	}
	// Member initializers run before the constructor body, so both objects exist when it adds the
	// system.
	shared_ptr<vx::core::Scene> scene{new vx::core::Scene};
	vx::core::NavigationSystem *system = new vx::core::NavigationSystem;
};

// The system's query when the start lies in the last of n navigation nodes: every node before it
// is looked up and its box tested.
void BM_NavigationSystemFindPathTo(benchmark::State &state) {
	const int nodes = int(state.range(0));
	NavigationScene navigation(nodes);
	vx::core::NavigationSystem *system = navigation.system;
	// Moves both ends into the last node: with 10 nodes the offset is 900 and the start lies at x
	// = 895, inside 890 to 910.
	const Vector3 offset(100.0f * (nodes - 1), 0, 0);
	NavigationPath path;
	for (auto _ : state) {
		bool found = system->FindPathTo(path_from + offset, path_to + offset, path);
		benchmark::DoNotOptimize(found);
	}
	state.counters["nodes"] = nodes;
}
BENCHMARK(BM_NavigationSystemFindPathTo)->Arg(1)->Arg(10)->Arg(100);

// The box tests alone: the start lies in no node's box, so nothing is searched.
void BM_NavigationSystemMiss(benchmark::State &state) {
	const int nodes = int(state.range(0));
	NavigationScene navigation(nodes);
	vx::core::NavigationSystem *system = navigation.system;
	NavigationPath path;
	for (auto _ : state) {
		// x = -500 is left of the first floor's edge at -10, and the other nodes lie further
		// right.
		bool found = system->FindPathTo(Vector3(-500, 0, 0), Vector3(0, 0, 0), path);
		benchmark::DoNotOptimize(found);
	}
	// An item is one node, so the rate can be compared across node counts.
	state.SetItemsProcessed(int64_t(state.iterations()) * nodes);
}
BENCHMARK(BM_NavigationSystemMiss)->Arg(1)->Arg(10)->Arg(100);

} // namespace
