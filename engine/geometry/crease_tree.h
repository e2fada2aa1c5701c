#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/vertex_polygon_index.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// The unit normals of one busy vertex's polygons in a k-d tree whose nodes keep the sum of their
// normals, so that the normals within the crease of one of them (dot >= c, for unit vectors a
// ball of radius sqrt(2 - 2c)) are summed node by node: nodes wholly inside add their sum, nodes
// wholly outside are skipped, and only the leaves on the ball's boundary are tested normal by
// normal. The same normals are added as by testing every pair; only the order of the additions
// differs.
class CreaseTree {
public:
	// False when a normal is neither zero nor of unit length (normals set by hand), or when the
	// storage cannot be had: the caller then walks every pair.
	bool Build(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, float c);
	// The crease sum of entry a: its polygon's normal plus every normal of another polygon
	// within the crease; copies is the number of entries of a's polygon.
	Vector3 Sum(uint32_t a, uint32_t copies) const;

private:
	struct Node {
		Vector3 lo, hi, sum;
		uint32_t first, count, left, right; // left and right are 0 for a leaf
	};

	uint32_t Split(uint32_t first, uint32_t count);
	const Vector3 &NormalOf(uint32_t index) const { return normals[entries[index].polygon]; }

	const VertexPolygonIndex::Entry *entries = nullptr;
	const Vector3 *normals = nullptr;
	float c = 0;
	float inside2 = 0, outside2 = 0; // squared distances: surely within, surely beyond
	Vector3 total;                   // every normal, for the zero ones' sums
	array<uint32_t> order;           // entries with a unit normal, grouped by node
	array<Node> nodes;
	uint32_t used = 0;
};

} // namespace vx::core
