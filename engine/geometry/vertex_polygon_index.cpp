#include "engine/geometry/vertex_polygon_index.h"

namespace vx::core {

bool VertexPolygonIndex::Build(const Geometry &geometry) {
	uint32_t vertices = geometry.GetVertexCount();
	if (vertices == UINT32_MAX)
		return false;
	if (!first.resize(0) || !first.resize(vertices + 1))
		return false;
	for (uint32_t &start : first)
		start = 0;
	// Counts land one slot ahead so that the running sum turns them into starts.
	uint32_t polygon_count = geometry.GetPolygonCount();
	uint64_t total = 0;
	for (uint32_t p = 0; p < polygon_count; ++p) {
		const uint32_t *run = geometry.GetPolygonBinding(p);
		if (!run)
			continue;
		for (uint32_t c = 0, size = geometry.Primitive[p].Size; c < size; ++c)
			if (run[c] < vertices) {
				++first[run[c] + 1];
				++total;
			}
	}
	if (total > UINT32_MAX || !polygons.resize(0) || !polygons.resize(uint32_t(total)))
		return false;
	for (uint32_t v = 0; v < vertices; ++v)
		first[v + 1] += first[v];
	// Fill through a cursor per vertex; the starts are restored by the last pass.
	for (uint32_t p = 0; p < polygon_count; ++p) {
		const uint32_t *run = geometry.GetPolygonBinding(p);
		if (!run)
			continue;
		for (uint32_t c = 0, size = geometry.Primitive[p].Size; c < size; ++c)
			if (run[c] < vertices)
				polygons[first[run[c]]++] = p;
	}
	for (uint32_t v = vertices; v > 0; --v)
		first[v] = first[v - 1];
	first[0] = 0;
	return true;
}

} // namespace vx::core
