#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/vertex_polygon_index.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// The unit normals of one busy vertex's polygons sorted into a grid over [-1, 1]^3, so that the
// normals within the crease of one of them (dot >= c, for unit vectors a ball of radius
// sqrt(2 - 2c)) are found cell by cell: cells wholly inside add their precomputed sum, cells
// wholly outside are skipped, and only the normals of cells on the boundary are tested one by
// one. The same normals are added as by testing every pair; only the order of the additions
// differs.
class CreaseGrid {
public:
	// False when a normal is neither zero nor of unit length (normals the caller set by hand), or
	// when the storage cannot be had: the caller then walks every pair.
	bool Build(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, float c);
	// The crease sum of entry a: its polygon's normal plus every normal of another polygon
	// within the crease.
	Vector3 Sum(uint32_t a) const;

private:
	static constexpr int Cells = 32; // per axis

	struct Cell {
		uint32_t key, first, count;
		Vector3 sum;
	};

	uint32_t KeyOf(const Vector3 &n) const;

	const VertexPolygonIndex::Entry *entries = nullptr;
	const Vector3 *normals = nullptr;
	float c = 0;
	float inside2 = 0, outside2 = 0; // squared distances: surely within, surely beyond
	Vector3 total;                   // every normal, for the zero ones' sums
	array<uint32_t> keys;            // per entry; UINT32_MAX for a zero normal
	array<uint32_t> sorted;          // entries by cell, in list order within a cell
	array<Cell> cells;               // the occupied cells
	uint32_t occupied = 0;
};

} // namespace vx::core
