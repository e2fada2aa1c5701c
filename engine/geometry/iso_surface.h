#pragma once

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/vector.h"
#include "engine/geometry/vertex_weld.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

class Geometry;

// A triangle mesh made from a scalar field by marching cubes: welded vertices, three indices per
// triangle and one unit normal per vertex taken from the field's gradient. It grows with each
// polygonisation until Clear.
class IsoSurface : public shared_object {
public:
	// Points closer than this on every axis (and in the same unit cube) weld into one vertex.
	static constexpr float kWeldDistance = VertexWeld::kDistance;

	IsoSurface();

	// Empties indices, vertices and the weld, freeing their storage when asked. Normals stay until
	// the next polygonisation resizes them.
	void Clear(bool free_storage = true);
	uint32_t GetTriangleCount() const { return indices.size() / 3; }
	void AddTriangle(const Vector3 &a, const Vector3 &b, const Vector3 &c);
	// The index of the vertex at p, appended unless one within kWeldDistance whose coordinates
	// truncate to the same integers exists already (the first such).
	uint32_t AddVertex(const Vector3 &p);

	vector<uint32_t> indices;
	vector<Vector3> vertices;
	vector<Vector3> normals;

private:
	friend class MarchingCubesSweep;
	VertexWeld weld;
};

using sIsoSurface = shared_ptr<IsoSurface>;

// The floats a field of width x height x depth cubes holds: (w + 2)(h + 2)(d + 2), formed without
// wrapping (a product past 64 bits saturates).
uint64_t IsoSurfaceFieldFloatCount(uint32_t width, uint32_t height, uint32_t depth);
// Whether the blob holds at least the field's floats.
bool IsoSurfaceFieldFits(const BinaryBlob &field, uint32_t width, uint32_t height, uint32_t depth);

// Adds the triangles of the field to the surface (which is not cleared first) and rebuilds the
// normals of all its vertices. The field holds (w + 2)(d + 2)(h + 2) floats, x fastest, then z,
// then y; a blob shorter than that adds nothing and logs an error. Normals are sampled at positions
// clamped into the field, so vertices kept from a larger earlier field stay readable; a scale with a
// zero component leaves the new vertices' normals zero and logs why.
void PolygoniseIsoSurface(uint32_t width, uint32_t height, uint32_t depth, const BinaryBlob &field, float isolevel,
                          IsoSurface &surface, const Vector3 &scale = Vector3(1, 1, 1));
// The same over floats the caller vouches for.
void PolygoniseIsoSurface(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
                          IsoSurface &surface, const Vector3 &scale = Vector3(1, 1, 1));

// Fills the geometry with one triangle per surface triangle, material 0 being the default
// material, with per-corner normals from the surface.
void IsoSurfaceToCoreGeometry(const IsoSurface &surface, Geometry &geometry);

} // namespace vx::core
