#include "engine/foundation/array.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/navigation/navigation_geometry.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace vx::core {

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float) && std::is_standard_layout_v<Vector3>,
              "Recast reads the vertex positions as packed float triples");

// The fixed build settings, in world units or cells.
constexpr float cell_size = 0.3f;
constexpr float cell_height = 0.2f;
constexpr int walkable_climb_cells = 4; // 0.9 / 0.2, rounded down
constexpr float walkable_climb = 0.9f;
constexpr int max_edge_cells = 39;
constexpr float max_simplification_error = 1.3f;
constexpr int min_region_cells = 64;
constexpr int merge_region_cells = 400;
constexpr int vertices_per_polygon = 6;
constexpr float detail_sample_distance = 1.8000001f; // six cells
constexpr float detail_sample_max_error = 0.2f;
constexpr int navigation_search_nodes = 2048;
constexpr unsigned short walkable_polygon_flag = 1;

// One tile holds the whole grid, and the span pointers of every column are allocated at once:
// larger grids would exhaust memory or overflow Recast's int sizes. The polygon mesh stores grid
// coordinates in 16 bits.
constexpr int max_grid_side = 0xFFFF;
constexpr long long max_grid_cells = 1ll << 26;
// Erosion keeps distances in a byte of half-cells, and spans are at most 8191 cells high.
constexpr float max_radius_cells = 127;
constexpr float max_height_cells = 8191;

// The Recast objects of one build, each freed by its own function.
struct FreeHeightfield {
	void operator()(rcHeightfield *p) const { rcFreeHeightField(p); }
};
struct FreeCompactHeightfield {
	void operator()(rcCompactHeightfield *p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContourSet {
	void operator()(rcContourSet *p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
	void operator()(rcPolyMesh *p) const { rcFreePolyMesh(p); }
};
struct FreePolyMeshDetail {
	void operator()(rcPolyMeshDetail *p) const { rcFreePolyMeshDetail(p); }
};
struct FreeNavMesh {
	void operator()(dtNavMesh *p) const { dtFreeNavMesh(p); }
};
struct FreeNavMeshQuery {
	void operator()(dtNavMeshQuery *p) const { dtFreeNavMeshQuery(p); }
};

// The geometry as Recast reads it: positions, and every polygon cut into a fan of triangles.
struct TriangleSoup {
	const float *positions = nullptr;
	int vertex_count = 0;
	array<int> indices;
	int triangle_count = 0;
};

// Null, or why the geometry cannot be handed to Recast: an index past the vertices or the binding,
// a used position that is not finite, or counts beyond what Recast takes.
const char *CollectTriangles(const Geometry &geometry, TriangleSoup &soup) {
	const uint32_t vertex_count = geometry.GetVertexCount();
	const uint32_t polygon_count = geometry.GetPolygonCount();
	const uint32_t binding_count = geometry.PrimitiveBinding.count();
	uint64_t triangles = 0, corners = 0;
	for (uint32_t p = 0; p < polygon_count; ++p) {
		const uint32_t size = geometry.Primitive[p].Size;
		corners += size;
		if (size >= 3)
			triangles += size - 2;
	}
	if (corners > binding_count)
		return "Navigation: Polygon binding is shorter than the polygons.";
	if (vertex_count > uint32_t(INT_MAX) || triangles > uint64_t(INT_MAX / 3))
		return "Navigation: Geometry too large.";
	if (!soup.indices.resize(uint32_t(triangles * 3)))
		return "Navigation: Out of memory.";
	const uint32_t *binding = geometry.PrimitiveBinding.data();
	const Vector3 *positions = geometry.Vertex.data();
	int *out = soup.indices.data();
	uint64_t offset = 0;
	for (uint32_t p = 0; p < polygon_count; offset += geometry.Primitive[p].Size, ++p) {
		const uint32_t size = geometry.Primitive[p].Size;
		if (size < 3)
			continue;
		const uint32_t *run = binding + offset;
		for (uint32_t c = 0; c < size; ++c) {
			if (run[c] >= vertex_count)
				return "Navigation: Polygon vertex index out of range.";
			const Vector3 &v = positions[run[c]];
			if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
				return "Navigation: Vertex position is not finite.";
		}
		for (uint32_t c = 1; c + 1 < size; ++c) {
			*out++ = int(run[0]);
			*out++ = int(run[c]);
			*out++ = int(run[c + 1]);
		}
	}
	soup.positions = vertex_count ? &positions[0].x : nullptr;
	soup.vertex_count = int(vertex_count);
	soup.triangle_count = int(triangles);
	return nullptr;
}

// The layer's own settings; false for values no agent can have.
bool FillConfig(const NavigationLayer &layer, const MinMax &box, rcConfig &config) {
	// Cell counts are computed in single precision: in double, 0.3 / 0.3 would come out just above
	// one cell and round up to two.
	const float radius_cells = std::ceil(layer.agent_radius * 3.3333333f);
	const float height_cells = std::ceil(layer.agent_height * 5.0f);
	if (!(radius_cells >= 0 && radius_cells <= max_radius_cells && height_cells >= 0 &&
	      height_cells <= max_height_cells)) {
		error("Navigation: Invalid navigation layer.");
		return false;
	}
	std::memset(&config, 0, sizeof(config));
	config.cs = cell_size;
	config.ch = cell_height;
	config.walkableSlopeAngle = layer.max_slope;
	config.walkableHeight = int(height_cells);
	config.walkableClimb = walkable_climb_cells;
	config.walkableRadius = int(radius_cells);
	config.maxEdgeLen = max_edge_cells;
	config.maxSimplificationError = max_simplification_error;
	config.minRegionArea = min_region_cells;
	config.mergeRegionArea = merge_region_cells;
	config.maxVertsPerPoly = vertices_per_polygon;
	config.detailSampleDist = detail_sample_distance;
	config.detailSampleMaxError = detail_sample_max_error;
	rcVcopy(config.bmin, &box.mn.x);
	rcVcopy(config.bmax, &box.mx.x);
	return true;
}

// The grid Recast would make for the box, or false when it cannot be made in one piece.
bool ComputeGridSize(rcConfig &config) {
	for (int axis = 0; axis < 3; ++axis)
		if (!std::isfinite(config.bmin[axis]) || !std::isfinite(config.bmax[axis]) ||
		    config.bmax[axis] < config.bmin[axis])
			return false;
	const float width = (config.bmax[0] - config.bmin[0]) / config.cs + 0.5f;
	const float height = (config.bmax[2] - config.bmin[2]) / config.cs + 0.5f;
	// A grid without a whole cell across holds nothing walkable, and Recast's rasterizer would
	// clamp into a row or column it does not have.
	if (!(width >= 1 && height >= 1) || width > float(max_grid_side) || height > float(max_grid_side) ||
	    (long long)width * (long long)height > max_grid_cells)
		return false;
	rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
	return true;
}

// The Recast pipeline for one layer; the Detour mesh and its query, or false with the failed step
// logged. Every intermediate object is freed on every path.
bool BuildLayer(const TriangleSoup &soup, const NavigationLayer &layer, const MinMax &box, dtNavMesh *&mesh_out,
                dtNavMeshQuery *&query_out) {
	rcConfig config;
	if (!FillConfig(layer, box, config))
		return false;
	// Logging and timing on, as the build expects, with hooks that keep nothing.
	rcContext context(true);

	std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
	if (!ComputeGridSize(config) || !solid ||
	    !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs,
	                         config.ch)) {
		error("Navigation: Could not create solid height field.");
		return false;
	}

	{
		array<unsigned char> areas;
		if (!areas.resize(uint32_t(soup.triangle_count))) {
			error("Navigation: Out of memory.");
			return false;
		}
		if (soup.triangle_count)
			std::memset(areas.data(), 0, areas.count());
		rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, soup.positions, soup.vertex_count,
		                        soup.indices.data(), soup.triangle_count, areas.data());
		if (!rcRasterizeTriangles(&context, soup.positions, soup.vertex_count, soup.indices.data(), areas.data(),
		                          soup.triangle_count, *solid, config.walkableClimb)) {
			error("buildNavigation: Could not rasterize triangles.");
			return false;
		}
	}

	rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
	rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
	rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

	std::unique_ptr<rcCompactHeightfield, FreeCompactHeightfield> compact(rcAllocCompactHeightfield());
	if (!compact ||
	    !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
		error("buildNavigation: Could not build compact data.");
		return false;
	}
	solid.reset();

	if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
		error("buildNavigation: Could not erode.");
		return false;
	}
	if (!rcBuildDistanceField(&context, *compact)) {
		error("buildNavigation: Could not build distance field.");
		return false;
	}
	if (!rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
		error("buildNavigation: Could not build watershed regions.");
		return false;
	}

	std::unique_ptr<rcContourSet, FreeContourSet> contours(rcAllocContourSet());
	if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours,
	                                  RC_CONTOUR_TESS_WALL_EDGES)) {
		error("buildNavigation: Could not create contours.");
		return false;
	}

	std::unique_ptr<rcPolyMesh, FreePolyMesh> polygons(rcAllocPolyMesh());
	if (!polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons)) {
		error("buildNavigation: Could not triangulate contours.");
		return false;
	}

	std::unique_ptr<rcPolyMeshDetail, FreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
	if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
	                                      config.detailSampleMaxError, *detail)) {
		error("buildNavigation: Could not build detail mesh.");
		return false;
	}
	compact.reset();
	contours.reset();

	for (int i = 0; i < polygons->npolys; ++i)
		if (polygons->areas[i] == RC_WALKABLE_AREA)
			polygons->flags[i] = walkable_polygon_flag;

	dtNavMeshCreateParams params;
	std::memset(&params, 0, sizeof(params));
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
	params.walkableHeight = layer.agent_height;
	params.walkableRadius = layer.agent_radius;
	params.walkableClimb = walkable_climb;
	rcVcopy(params.bmin, polygons->bmin);
	rcVcopy(params.bmax, polygons->bmax);
	params.cs = config.cs;
	params.ch = config.ch;
	params.buildBvTree = true;

	unsigned char *data = nullptr;
	int data_size = 0;
	if (!dtCreateNavMeshData(&params, &data, &data_size)) {
		error("Could not build Detour navmesh.");
		return false;
	}
	std::unique_ptr<dtNavMesh, FreeNavMesh> mesh(dtAllocNavMesh());
	if (!mesh) {
		dtFree(data);
		error("Could not create Detour navmesh");
		return false;
	}
	// The mesh owns the data once the tile is in; a failed init leaves it with us.
	if (dtStatusFailed(mesh->init(data, data_size, DT_TILE_FREE_DATA))) {
		dtFree(data);
		error("Could not init Detour navmesh");
		return false;
	}
	std::unique_ptr<dtNavMeshQuery, FreeNavMeshQuery> query(dtAllocNavMeshQuery());
	if (!query || dtStatusFailed(query->init(mesh.get(), navigation_search_nodes))) {
		error("Could not init Detour navmesh query");
		return false;
	}
	mesh_out = mesh.release();
	query_out = query.release();
	return true;
}

} // namespace

shared_ptr<NavigationGeometry> CreateNavigationGeometry(const Geometry &geometry, const NavigationConfig &config) {
	shared_ptr<NavigationGeometry> navigation(new NavigationGeometry(config, geometry.ComputeMinMax()));
	// Checked once for every layer: nothing that could make Recast read out of bounds reaches it.
	TriangleSoup soup;
	const char *unusable = CollectTriangles(geometry, soup);
	for (uint32_t i = 0; i < navigation->GetLayerCount(); ++i) {
		if (unusable) {
			error(unusable);
			continue;
		}
		dtNavMesh *mesh = nullptr;
		dtNavMeshQuery *query = nullptr;
		if (BuildLayer(soup, config[i], navigation->GetMinMax(), mesh, query))
			navigation->SetLayer(i, mesh, query);
	}
	return navigation;
}

} // namespace vx::core
