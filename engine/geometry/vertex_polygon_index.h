#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/geometry.h"

#include <cstdint>

namespace vx::core {

// For each vertex, the polygons that use it, once per corner, in polygon order: one flat block
// built in two counting passes, so the whole index costs two allocations whatever the mesh.
// Corners whose vertex does not exist and polygons without a binding run are left out.
class VertexPolygonIndex {
public:
	bool Build(const Geometry &geometry);

	uint32_t GetCount(uint32_t vertex) const { return first[vertex + 1] - first[vertex]; }
	const uint32_t *GetPolygons(uint32_t vertex) const { return polygons.data() + first[vertex]; }

private:
	array<uint32_t> first; // vertex count + 1 starts into polygons
	array<uint32_t> polygons;
};

} // namespace vx::core
