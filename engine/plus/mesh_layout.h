#pragma once

#include "engine/foundation/array.h"
#include "engine/geometry/geometry.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include <cstdint>
#include <initializer_list>

namespace vx {

// A generated mesh laid out before it becomes a core geometry: positions, polygons as corner
// runs and, when the kind has them, one UV per corner. The counts are known up front, so every
// array is allocated once.
class MeshLayout {
public:
	enum Attributes : uint32_t { PositionsOnly = 0, WithUVs = 1, WithUVsAndWhiteRgb = 3 };

	// False, with an error line naming the kind, when the counts exceed what a geometry holds or
	// the storage cannot be had.
	bool Allocate(const char *kind, uint64_t vertices, uint64_t polygons, uint64_t corners, Attributes attributes);

	Vector3 &Position(uint32_t i) { return positions[i]; }
	// Appends one polygon; uvs is empty for a kind without UVs.
	void AddPolygon(std::initializer_list<uint32_t> corners, std::initializer_list<Vector2> uvs = {});
	// Appends a polygon of size corners, filled through Corner() afterwards.
	void BeginPolygon(uint32_t size);
	void Corner(uint32_t vertex, const Vector2 &uv = Vector2(0, 0));

	// The core geometry, built in the documented order, with one material, normals with the
	// generators' crease angle and tangent frames; null when any allocation fails.
	core::Geometry *Build(const char *name, const char *material) const;

private:
	array<Vector3> positions;
	array<uint8_t> sizes;
	array<uint32_t> corners;
	array<Vector2> uvs;
	Attributes attributes = PositionsOnly;
	uint32_t next_polygon = 0, next_corner = 0;
};

} // namespace vx
