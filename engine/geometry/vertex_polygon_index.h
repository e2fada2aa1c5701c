#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/geometry.h"

#include <cstdint>

namespace vx::core {

// For each vertex, the polygons that use it, once per corner, in polygon order, with the binding
// index of that corner: one flat block built in two counting passes, so the whole index costs a
// few allocations whatever the mesh. Corner c of polygon p is binding index offset(p) + c, the
// sum of the sizes before p; corners past the end of the binding and corners whose vertex does
// not exist are left out.
class VertexPolygonIndex {
public:
	bool Build(const Geometry &geometry);

	// One listed corner: its polygon and its binding index.
	struct Entry {
		uint32_t polygon, corner;
	};

	uint32_t GetCount(uint32_t vertex) const { return first[vertex + 1] - first[vertex]; }
	const Entry *GetEntries(uint32_t vertex) const { return entries.data() + first[vertex]; }
	// Every corner of every polygon is listed.
	bool IsComplete() const { return complete; }

private:
	array<uint32_t> first; // vertex count + 1 starts into entries
	array<Entry> entries;
	bool complete = false;
};

} // namespace vx::core
