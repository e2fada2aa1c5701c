#include "engine/navigation/navigation_geometry.h"

#include "engine/foundation/log.h"
#include "engine/navigation/navigation_path.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <new>

namespace vx::core {

namespace {

// Detour's limits of one search: polygons of the corridor and points of the straight path.
constexpr int max_corridor_polygons = 256;
constexpr int max_path_points = 256;
// The box searched around each end for its nearest polygon: far more above and below than
// across, so points a little off the floor still find it.
constexpr float nearest_half_extents[3] = {2, 4, 2};

// Every polygon flag passes, none is excluded and every area costs the same.
dtQueryFilter MakeFilter() {
	dtQueryFilter filter;
	filter.setIncludeFlags(0xFFFF);
	filter.setExcludeFlags(0);
	for (int area = 0; area < DT_MAX_AREAS; ++area)
		filter.setAreaCost(area, 1.0f);
	return filter;
}

void SearchPath(const dtNavMeshQuery &query, const Vector3 &from, const Vector3 &to, NavigationPath &path) {
	const dtQueryFilter filter = MakeFilter();
	const float *start = &from.x, *end = &to.x;
	dtPolyRef start_polygon = 0, end_polygon = 0;
	float nearest[3];
	query.findNearestPoly(start, nearest_half_extents, &filter, &start_polygon, nearest);
	query.findNearestPoly(end, nearest_half_extents, &filter, &end_polygon, nearest);
	if (!start_polygon || !end_polygon)
		return;

	dtPolyRef corridor[max_corridor_polygons];
	int corridor_count = 0;
	query.findPath(start_polygon, end_polygon, start, end, &filter, corridor, &corridor_count, max_corridor_polygons);
	if (corridor_count <= 0)
		return;
	// A corridor that stops short of the end polygon leads to the point nearest the end on its
	// last polygon.
	float goal[3] = {to.x, to.y, to.z};
	if (corridor[corridor_count - 1] != end_polygon)
		query.closestPointOnPoly(corridor[corridor_count - 1], end, goal, nullptr);

	float points[max_path_points * 3];
	unsigned char flags[max_path_points];
	dtPolyRef polygons[max_path_points];
	int point_count = 0;
	query.findStraightPath(start, goal, corridor, corridor_count, points, flags, polygons, &point_count,
	                       max_path_points, DT_STRAIGHTPATH_ALL_CROSSINGS);
	if (point_count <= 0 || !path.GetPoints().resize(uint32_t(point_count)))
		return;
	Vector3 *out = path.GetPoints().data();
	for (int i = 0; i < point_count; ++i)
		out[i] = Vector3(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
}

} // namespace

NavigationGeometry::NavigationGeometry(const NavigationConfig &config, const MinMax &box)
    : config(config), layer_count(config.size()), layers(new (std::nothrow) Layer[config.size()]), box(box) {
	if (!layers)
		layer_count = 0;
}

NavigationGeometry::~NavigationGeometry() {
	for (uint32_t i = 0; i < layer_count; ++i) {
		dtFreeNavMeshQuery(layers[i].query);
		dtFreeNavMesh(layers[i].mesh);
	}
	layers.reset();
	config.clear(true);
}

void NavigationGeometry::SetLayer(uint32_t layer, dtNavMesh *mesh, dtNavMeshQuery *query) {
	if (layer >= layer_count) {
		dtFreeNavMeshQuery(query);
		dtFreeNavMesh(mesh);
		return;
	}
	dtFreeNavMeshQuery(layers[layer].query);
	dtFreeNavMesh(layers[layer].mesh);
	layers[layer].mesh = mesh;
	layers[layer].query = query;
}

bool NavigationGeometry::FindPath(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer) const {
	if (layer >= layer_count) {
		error("Invalid layer index in navigation query");
		return false;
	}
	Layer &entry = layers[layer];
	if (!entry.query)
		return false;
	std::lock_guard<std::mutex> guard(entry.search_lock);
	path.Clear();
	SearchPath(*entry.query, from, to, path);
	return true;
}

} // namespace vx::core
