#include "engine/geometry/vertex_polygon_index.h"

namespace vx::core {

namespace {
// Calls visit(polygon, binding index, vertex) for every listed corner in polygon order; false
// when a corner had to be left out.
template <class Visit> bool ForEachCorner(const Geometry &geometry, Visit visit) {
	const uint32_t *binding = geometry.PrimitiveBinding.data();
	const Polygon *polygons = geometry.Primitive.data();
	uint64_t bindings = geometry.PrimitiveBinding.count(), offset = 0;
	uint32_t vertices = geometry.GetVertexCount(), polygon_count = geometry.GetPolygonCount();
	bool all = true;
	for (uint32_t p = 0; p < polygon_count; ++p) {
		uint32_t size = polygons[p].Size;
		for (uint32_t c = 0; c < size; ++c, ++offset) {
			if (offset < bindings && binding[offset] < vertices)
				visit(p, uint32_t(offset), binding[offset]);
			else
				all = false;
		}
	}
	return all;
}
} // namespace

bool VertexPolygonIndex::Build(const Geometry &geometry) {
	uint32_t vertices = geometry.GetVertexCount();
	if (vertices == UINT32_MAX)
		return false;
	if (!first.resize(0) || !first.resize(vertices + 1))
		return false;
	for (uint32_t &start : first)
		start = 0;
	// Counts land one slot ahead so that the running sum turns them into starts. There are never
	// more listed corners than binding indices, so 32 bits hold them. Raw pointers keep the
	// scattered writes from reloading the arrays' blocks.
	uint32_t *starts = first.data();
	uint32_t total = 0;
	complete = ForEachCorner(geometry, [&](uint32_t, uint32_t, uint32_t v) {
		++starts[v + 1];
		++total;
	});
	if (!entries.resize(0) || !entries.resize(total))
		return false;
	for (uint32_t v = 0; v < vertices; ++v)
		starts[v + 1] += starts[v];
	// Fill through a cursor per vertex; the starts are restored after.
	Entry *listed = entries.data();
	ForEachCorner(geometry, [&](uint32_t p, uint32_t corner, uint32_t v) { listed[starts[v]++] = {p, corner}; });
	for (uint32_t v = vertices; v > 0; --v)
		starts[v] = starts[v - 1];
	starts[0] = 0;
	return true;
}

} // namespace vx::core
