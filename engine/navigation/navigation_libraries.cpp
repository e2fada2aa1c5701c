/*
 * Lets the program call Recast and Detour without being linked to them. The definitions at the
 * bottom carry the libraries' own names and signatures; each one looks up an address by its enum
 * index and calls through it. The first call into a library opens it and resolves its whole name
 * table. When a library is missing, a forwarder answers a failure value or does nothing, so
 * callers see an ordinary failed build or search. LoadNavigationLibraries asks for both libraries
 * up front.
 */
#include "engine/navigation/navigation_libraries.h"

#include "engine/foundation/system_library.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cstring>

namespace vx::core {
namespace {

// The libraries are C++: their entry points are found by their mangled names, member functions
// taking the object as their first argument.
enum RecastEntry {
	// The order must be that of recast_names: an enumerator is the index of both the name and its
	// address, so an entry added in one place only makes calls reach the wrong function.
	kAllocHeightfield,
	kFreeHeightField,
	kAllocCompactHeightfield,
	kFreeCompactHeightfield,
	kAllocContourSet,
	kFreeContourSet,
	kAllocPolyMesh,
	kFreePolyMesh,
	kAllocPolyMeshDetail,
	kFreePolyMeshDetail,
	kCalcGridSize,
	kCreateHeightfield,
	kMarkWalkableTriangles,
	kRasterizeTriangles,
	kFilterLowHangingWalkableObstacles,
	kFilterLedgeSpans,
	kFilterWalkableLowHeightSpans,
	kBuildCompactHeightfield,
	kErodeWalkableArea,
	kBuildDistanceField,
	kBuildRegions,
	kBuildContours,
	kBuildPolyMesh,
	kBuildPolyMeshDetail,
	// Stays last: its value is the number of entries before it and sizes both arrays.
	kRecastEntries
};
// The mangled names spell out the parameter types but not the return type. A changed parameter
// list makes the lookup fail, while a changed return type goes unnoticed and has to be matched by
// hand in the forwarder.
const char *const recast_names[kRecastEntries] = {
    "_Z18rcAllocHeightfieldv",
    "_Z17rcFreeHeightFieldP13rcHeightfield",
    "_Z25rcAllocCompactHeightfieldv",
    "_Z24rcFreeCompactHeightfieldP20rcCompactHeightfield",
    "_Z17rcAllocContourSetv",
    "_Z16rcFreeContourSetP12rcContourSet",
    "_Z15rcAllocPolyMeshv",
    "_Z14rcFreePolyMeshP10rcPolyMesh",
    "_Z21rcAllocPolyMeshDetailv",
    "_Z20rcFreePolyMeshDetailP16rcPolyMeshDetail",
    "_Z14rcCalcGridSizePKfS0_fPiS1_",
    "_Z19rcCreateHeightfieldP9rcContextR13rcHeightfieldiiPKfS4_ff",
    "_Z23rcMarkWalkableTrianglesP9rcContextfPKfiPKiiPh",
    "_Z20rcRasterizeTrianglesP9rcContextPKfiPKiPKhiR13rcHeightfieldi",
    "_Z35rcFilterLowHangingWalkableObstaclesP9rcContextiR13rcHeightfield",
    "_Z18rcFilterLedgeSpansP9rcContextiiR13rcHeightfield",
    "_Z30rcFilterWalkableLowHeightSpansP9rcContextiR13rcHeightfield",
    "_Z25rcBuildCompactHeightfieldP9rcContextiiR13rcHeightfieldR20rcCompactHeightfield",
    "_Z19rcErodeWalkableAreaP9rcContextiR20rcCompactHeightfield",
    "_Z20rcBuildDistanceFieldP9rcContextR20rcCompactHeightfield",
    "_Z14rcBuildRegionsP9rcContextR20rcCompactHeightfieldiii",
    "_Z15rcBuildContoursP9rcContextR20rcCompactHeightfieldfiR12rcContourSeti",
    "_Z15rcBuildPolyMeshP9rcContextR12rcContourSetiR10rcPolyMesh",
    "_Z21rcBuildPolyMeshDetailP9rcContextRK10rcPolyMeshRK20rcCompactHeightfieldffR16rcPolyMeshDetail",
};

// Paired by position with detour_names, in the same way as the Recast entries.
enum DetourEntry {
	kAllocNavMesh,
	kFreeNavMesh,
	kAllocNavMeshQuery,
	kFreeNavMeshQuery,
	kCreateNavMeshData,
	kFree,
	kQueryFilterConstructor,
	kNavMeshInit,
	kNavMeshGetMaxTiles,
	kNavMeshGetTile,
	kQueryInit,
	kQueryFindNearestPoly,
	kQueryFindPath,
	kQueryFindStraightPath,
	kQueryClosestPointOnPoly,
	kDetourEntries
};
// The j in the query names is unsigned int, so these entries fit a dtPolyRef of 32 bits; a 64-bit
// one would be mangled differently and not be found. ZNK marks a const method, and C1 the
// constructor of a complete object.
const char *const detour_names[kDetourEntries] = {
    "_Z14dtAllocNavMeshv",
    "_Z13dtFreeNavMeshP9dtNavMesh",
    "_Z19dtAllocNavMeshQueryv",
    "_Z18dtFreeNavMeshQueryP14dtNavMeshQuery",
    "_Z19dtCreateNavMeshDataP21dtNavMeshCreateParamsPPhPi",
    "_Z6dtFreePv",
    "_ZN13dtQueryFilterC1Ev",
    "_ZN9dtNavMesh4initEPhii",
    "_ZNK9dtNavMesh11getMaxTilesEv",
    "_ZNK9dtNavMesh7getTileEi",
    "_ZN14dtNavMeshQuery4initEPK9dtNavMeshi",
    "_ZNK14dtNavMeshQuery15findNearestPolyEPKfS1_PK13dtQueryFilterPjPf",
    "_ZNK14dtNavMeshQuery8findPathEjjPKfS1_PK13dtQueryFilterPjPii",
    "_ZNK14dtNavMeshQuery16findStraightPathEPKfS1_PKjiPfPhPjPiii",
    "_ZNK14dtNavMeshQuery18closestPointOnPolyEjPKfPfPb",
};

void *const *RecastAddresses() {
	static void *addresses[kRecastEntries];
	// Initialised once, even when several threads call at the same time: the others wait until the
	// load has ended. A failure is kept too, so later calls do not try again.
	static const bool loaded =
	    OpenSystemLibrary("libRecast.so.1", "Failed to load Recast", recast_names, addresses, kRecastEntries);
	return loaded ? addresses : nullptr;
}

// Separate from Recast's table, so code that only searches paths opens Detour alone.
void *const *DetourAddresses() {
	static void *addresses[kDetourEntries];
	static const bool loaded =
	    OpenSystemLibrary("libDetour.so.1", "Failed to load Detour", detour_names, addresses, kDetourEntries);
	return loaded ? addresses : nullptr;
}

} // namespace

// F is a function type, such as rcPolyMesh *(), not a pointer to one. The cast is unchecked, so F
// must repeat the library function's parameters and return type exactly.
template <class F> F *Recast(RecastEntry entry) {
	void *const *addresses = RecastAddresses();
	return addresses ? reinterpret_cast<F *>(addresses[entry]) : nullptr;
}

// Member functions are asked for as plain functions with the object first: getMaxTiles becomes
// int(const dtNavMesh *). This relies on the C++ ABI passing the object pointer as an ordinary
// first argument.
template <class F> F *Detour(DetourEntry entry) {
	void *const *addresses = DetourAddresses();
	return addresses ? reinterpret_cast<F *>(addresses[entry]) : nullptr;
}

// Stops at the first failure: without Recast, Detour is not opened here.
bool LoadNavigationLibraries() { return RecastAddresses() && DetourAddresses(); }

} // namespace vx::core

// Calls the entry point of the given type, or answers `fail` when its library is missing.
#define VX_FORWARD(library, entry, Type, fail, ...)                                                                    \
	auto *const function = vx::core::library<Type>(vx::core::entry);                                                   \
	return function ? function(__VA_ARGS__) : fail
// Expands to an if without braces, so it should stand alone as a function's body. Type may contain
// commas because they sit inside its own parentheses. The arguments are not evaluated when the
// library is missing.
#define VX_FORWARD_VOID(library, entry, Type, ...)                                                                     \
	if (auto *const function = vx::core::library<Type>(vx::core::entry))                                               \
	function(__VA_ARGS__)

// The program's own callers reach these; the program does not export them (host/program_exports.map),
// so the libraries themselves and every other library keep binding to their own definitions.
rcHeightfield *rcAllocHeightfield() { VX_FORWARD(Recast, kAllocHeightfield, rcHeightfield * (), nullptr); }
// An object must go back to the library that allocated it, which has the matching allocator. If
// Recast is missing, rcAllocHeightfield gave null, so doing nothing here leaks nothing.
void rcFreeHeightField(rcHeightfield *field) {
	VX_FORWARD_VOID(Recast, kFreeHeightField, void(rcHeightfield *), field);
}
rcCompactHeightfield *rcAllocCompactHeightfield() {
	VX_FORWARD(Recast, kAllocCompactHeightfield, rcCompactHeightfield * (), nullptr);
}
void rcFreeCompactHeightfield(rcCompactHeightfield *field) {
	VX_FORWARD_VOID(Recast, kFreeCompactHeightfield, void(rcCompactHeightfield *), field);
}
rcContourSet *rcAllocContourSet() { VX_FORWARD(Recast, kAllocContourSet, rcContourSet * (), nullptr); }
void rcFreeContourSet(rcContourSet *set) { VX_FORWARD_VOID(Recast, kFreeContourSet, void(rcContourSet *), set); }
rcPolyMesh *rcAllocPolyMesh() { VX_FORWARD(Recast, kAllocPolyMesh, rcPolyMesh * (), nullptr); }
void rcFreePolyMesh(rcPolyMesh *mesh) { VX_FORWARD_VOID(Recast, kFreePolyMesh, void(rcPolyMesh *), mesh); }
rcPolyMeshDetail *rcAllocPolyMeshDetail() { VX_FORWARD(Recast, kAllocPolyMeshDetail, rcPolyMeshDetail * (), nullptr); }
void rcFreePolyMeshDetail(rcPolyMeshDetail *mesh) {
	VX_FORWARD_VOID(Recast, kFreePolyMeshDetail, void(rcPolyMeshDetail *), mesh);
}
// Written out by hand because the result goes into output parameters: they would stay unset
// without the library, so the fallback gives an empty grid of 0 by 0.
void rcCalcGridSize(const float *min, const float *max, float cell, int *width, int *height) {
	if (auto *const function =
	        vx::core::Recast<void(const float *, const float *, float, int *, int *)>(vx::core::kCalcGridSize))
		return function(min, max, cell, width, height);
	*width = *height = 0;
}
// False is also the library's own answer on failure, so a caller that checks the result needs no
// separate test for a missing Recast.
bool rcCreateHeightfield(rcContext *context, rcHeightfield &field, int width, int height, const float *min,
                         const float *max, float cell, float cell_height) {
	VX_FORWARD(Recast, kCreateHeightfield,
	           bool(rcContext *, rcHeightfield &, int, int, const float *, const float *, float, float), false, context,
	           field, width, height, min, max, cell, cell_height);
}
// A void forwarder cannot report a missing library: areas then keeps what the caller put in it.
// The failure shows only in the calls that return a bool or a pointer.
void rcMarkWalkableTriangles(rcContext *context, const float slope, const float *vertices, int vertex_count,
                             const int *triangles, int triangle_count, unsigned char *areas) {
	VX_FORWARD_VOID(Recast, kMarkWalkableTriangles,
	                void(rcContext *, float, const float *, int, const int *, int, unsigned char *), context, slope,
	                vertices, vertex_count, triangles, triangle_count, areas);
}
// Here areas comes before triangle_count, while rcMarkWalkableTriangles takes it after; the
// argument lists cannot be copied from one to the other.
bool rcRasterizeTriangles(rcContext *context, const float *vertices, const int vertex_count, const int *triangles,
                          const unsigned char *areas, const int triangle_count, rcHeightfield &field,
                          const int merge_threshold) {
	VX_FORWARD(Recast, kRasterizeTriangles,
	           bool(rcContext *, const float *, int, const int *, const unsigned char *, int, rcHeightfield &, int),
	           false, context, vertices, vertex_count, triangles, areas, triangle_count, field, merge_threshold);
}
void rcFilterLowHangingWalkableObstacles(rcContext *context, const int climb, rcHeightfield &field) {
	VX_FORWARD_VOID(Recast, kFilterLowHangingWalkableObstacles, void(rcContext *, int, rcHeightfield &), context, climb,
	                field);
}
// Height comes before climb, as in rcBuildCompactHeightfield. Both are ints, so swapped values
// would still compile and resolve.
void rcFilterLedgeSpans(rcContext *context, const int height, const int climb, rcHeightfield &field) {
	VX_FORWARD_VOID(Recast, kFilterLedgeSpans, void(rcContext *, int, int, rcHeightfield &), context, height, climb,
	                field);
}
void rcFilterWalkableLowHeightSpans(rcContext *context, int height, rcHeightfield &field) {
	VX_FORWARD_VOID(Recast, kFilterWalkableLowHeightSpans, void(rcContext *, int, rcHeightfield &), context, height,
	                field);
}
bool rcBuildCompactHeightfield(rcContext *context, const int height, const int climb, rcHeightfield &field,
                               rcCompactHeightfield &compact) {
	VX_FORWARD(Recast, kBuildCompactHeightfield, bool(rcContext *, int, int, rcHeightfield &, rcCompactHeightfield &),
	           false, context, height, climb, field, compact);
}
bool rcErodeWalkableArea(rcContext *context, int radius, rcCompactHeightfield &field) {
	VX_FORWARD(Recast, kErodeWalkableArea, bool(rcContext *, int, rcCompactHeightfield &), false, context, radius,
	           field);
}
bool rcBuildDistanceField(rcContext *context, rcCompactHeightfield &field) {
	VX_FORWARD(Recast, kBuildDistanceField, bool(rcContext *, rcCompactHeightfield &), false, context, field);
}
// The mangled name ends in three plain ints, so nothing but this order tells border, min_area and
// merge_area apart.
bool rcBuildRegions(rcContext *context, rcCompactHeightfield &field, const int border, const int min_area,
                    const int merge_area) {
	VX_FORWARD(Recast, kBuildRegions, bool(rcContext *, rcCompactHeightfield &, int, int, int), false, context, field,
	           border, min_area, merge_area);
}
bool rcBuildContours(rcContext *context, rcCompactHeightfield &field, const float max_error, const int max_edge,
                     rcContourSet &set, const int flags) {
	VX_FORWARD(Recast, kBuildContours, bool(rcContext *, rcCompactHeightfield &, float, int, rcContourSet &, int),
	           false, context, field, max_error, max_edge, set, flags);
}
bool rcBuildPolyMesh(rcContext *context, rcContourSet &set, const int vertices_per_polygon, rcPolyMesh &mesh) {
	VX_FORWARD(Recast, kBuildPolyMesh, bool(rcContext *, rcContourSet &, int, rcPolyMesh &), false, context, set,
	           vertices_per_polygon, mesh);
}
// Reads the polygon mesh and the compact heightfield together, so the heightfield has to be kept
// until this call is done.
bool rcBuildPolyMeshDetail(rcContext *context, const rcPolyMesh &mesh, const rcCompactHeightfield &field,
                           float sample_distance, float sample_max_error, rcPolyMeshDetail &detail) {
	VX_FORWARD(Recast, kBuildPolyMeshDetail,
	           bool(rcContext *, const rcPolyMesh &, const rcCompactHeightfield &, float, float, rcPolyMeshDetail &),
	           false, context, mesh, field, sample_distance, sample_max_error, detail);
}

dtNavMesh *dtAllocNavMesh() { VX_FORWARD(Detour, kAllocNavMesh, dtNavMesh * (), nullptr); }
void dtFreeNavMesh(dtNavMesh *mesh) { VX_FORWARD_VOID(Detour, kFreeNavMesh, void(dtNavMesh *), mesh); }
dtNavMeshQuery *dtAllocNavMeshQuery() { VX_FORWARD(Detour, kAllocNavMeshQuery, dtNavMeshQuery * (), nullptr); }
// NavigationGeometry calls this for each of its layers, with null for one that was not built. Even
// such a call opens Detour if nothing has yet.
void dtFreeNavMeshQuery(dtNavMeshQuery *query) {
	VX_FORWARD_VOID(Detour, kFreeNavMeshQuery, void(dtNavMeshQuery *), query);
}
// Without Detour, data and size are left as they were, so test the result before reading them.
bool dtCreateNavMeshData(dtNavMeshCreateParams *parameters, unsigned char **data, int *size) {
	VX_FORWARD(Detour, kCreateNavMeshData, bool(dtNavMeshCreateParams *, unsigned char **, int *), false, parameters,
	           data, size);
}
void dtFree(void *memory) { VX_FORWARD_VOID(Detour, kFree, void(void *), memory); }

// Runs the library's constructor on memory the caller already provides. The size comes from the
// header, so header and library must agree on the layout. Without Detour the filter becomes all
// zero bytes rather than indeterminate values.
dtQueryFilter::dtQueryFilter() {
	if (auto *const construct = vx::core::Detour<void(dtQueryFilter *)>(vx::core::kQueryFilterConstructor))
		construct(this);
	else
		std::memset(static_cast<void *>(this), 0, sizeof *this);
}
// DT_FAILURE carries the bit that dtStatusFailed tests, so a missing library reads as a failed
// init. The mangled name picks the overload that takes the data of a single tile.
dtStatus dtNavMesh::init(unsigned char *data, const int size, const int flags) {
	VX_FORWARD(Detour, kNavMeshInit, dtStatus(dtNavMesh *, unsigned char *, int, int), DT_FAILURE, this, data, size,
	           flags);
}
// A count of 0 makes a loop over the tiles end at once, so getTile is then not reached.
int dtNavMesh::getMaxTiles() const { VX_FORWARD(Detour, kNavMeshGetMaxTiles, int(const dtNavMesh *), 0, this); }
const dtMeshTile *dtNavMesh::getTile(int index) const {
	VX_FORWARD(Detour, kNavMeshGetTile, const dtMeshTile *(const dtNavMesh *, int), nullptr, this, index);
}
// The query keeps the mesh pointer, not a copy, so the mesh must outlive it; NavigationGeometry
// frees the query first.
dtStatus dtNavMeshQuery::init(const dtNavMesh *mesh, const int max_nodes) {
	VX_FORWARD(Detour, kQueryInit, dtStatus(dtNavMeshQuery *, const dtNavMesh *, int), DT_FAILURE, this, mesh,
	           max_nodes);
}
// The fallback does not write nearest or point. SearchPath starts both polygon references at 0, so
// it then finds no polygon and leaves the path empty.
dtStatus dtNavMeshQuery::findNearestPoly(const float *center, const float *half_extents, const dtQueryFilter *filter,
                                         dtPolyRef *nearest, float *point) const {
	VX_FORWARD(
	    Detour, kQueryFindNearestPoly,
	    dtStatus(const dtNavMeshQuery *, const float *, const float *, const dtQueryFilter *, dtPolyRef *, float *),
	    DT_FAILURE, this, center, half_extents, filter, nearest, point);
}
// The fallback leaves path_count alone; SearchPath sets its count to 0 beforehand, which reads as
// no corridor. The path array must have room for max_path polygons, 256 there.
dtStatus dtNavMeshQuery::findPath(dtPolyRef start, dtPolyRef end, const float *start_position,
                                  const float *end_position, const dtQueryFilter *filter, dtPolyRef *path,
                                  int *path_count, const int max_path) const {
	VX_FORWARD(Detour, kQueryFindPath,
	           dtStatus(const dtNavMeshQuery *, dtPolyRef, dtPolyRef, const float *, const float *,
	                    const dtQueryFilter *, dtPolyRef *, int *, int),
	           DT_FAILURE, this, start, end, start_position, end_position, filter, path, path_count, max_path);
}
// Each point takes three floats in straight_path: for a max_straight of 256, SearchPath provides
// 768 floats, but 256 flags and 256 references.
dtStatus dtNavMeshQuery::findStraightPath(const float *start_position, const float *end_position, const dtPolyRef *path,
                                          const int path_size, float *straight_path, unsigned char *straight_flags,
                                          dtPolyRef *straight_refs, int *straight_count, const int max_straight,
                                          const int options) const {
	VX_FORWARD(Detour, kQueryFindStraightPath,
	           dtStatus(const dtNavMeshQuery *, const float *, const float *, const dtPolyRef *, int, float *,
	                    unsigned char *, dtPolyRef *, int *, int, int),
	           DT_FAILURE, this, start_position, end_position, path, path_size, straight_path, straight_flags,
	           straight_refs, straight_count, max_straight, options);
}
// SearchPath passes null for over_polygon, as it needs only the point. It also fills closest with
// the target beforehand, so the fallback would leave that target in place.
dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef polygon, const float *position, float *closest,
                                            bool *over_polygon) const {
	VX_FORWARD(Detour, kQueryClosestPointOnPoly,
	           dtStatus(const dtNavMeshQuery *, dtPolyRef, const float *, float *, bool *), DT_FAILURE, this, polygon,
	           position, closest, over_polygon);
}
