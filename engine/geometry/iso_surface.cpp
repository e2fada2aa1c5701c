// Marching cubes over a float field, welding the edge points as they are made.
#include "engine/geometry/iso_surface.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/iso_surface_normals.h"
#include "engine/geometry/marching_cubes_sweep.h"
#include "engine/geometry/marching_cubes_tables.h"

#include <algorithm>
#include <cmath>

namespace vx::core {
namespace {

// Rebuilds the normals so that entry i belongs to vertex i, covering all vertices of the surface
// and not just new ones.
void ComputeNormals(IsoSurface &surface, const float *field, uint32_t width, uint32_t height, uint32_t depth,
                    const Vector3 &scale) {
	const uint32_t count = surface.vertices.size();
	vector<Vector3> normals;
	normals.reserve(count);
	// A zero scale component skips the computation but still keeps the arrays the same length:
	// with 5 vertices and 3 old normals, the three are kept and two zero vectors are added.
	if (scale.x == 0.f || scale.y == 0.f || scale.z == 0.f) {
		const uint32_t kept = std::min(surface.normals.size(), count);
		for (uint32_t i = 0; i < kept; ++i)
			normals.push_back(surface.normals[i]);
		for (uint32_t i = kept; i < count; ++i)
			normals.push_back(Vector3(0, 0, 0));
		surface.normals = std::move(normals);
		warn("Iso-surface normals skipped: the scale has a zero component");
		return;
	}
	IsoSurfaceNormals(field, width, height, depth, scale).Append(surface.vertices.data(), count, normals);
	surface.normals = std::move(normals);
}

} // namespace

IsoSurface::IsoSurface() {
	indices.reserve(1024);
	vertices.reserve(512);
}

// The weld has to be emptied together with the vertices, or Find would go on returning indices of
// vertices that are gone.
void IsoSurface::Clear(bool free_storage) {
	indices.clear(free_storage);
	vertices.clear(free_storage);
	weld.Clear(free_storage);
}

// All three corners are welded before any index is stored. Corners that weld to the same vertex
// still give a triangle, with a repeated index.
void IsoSurface::AddTriangle(const Vector3 &a, const Vector3 &b, const Vector3 &c) {
	const uint32_t ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
	indices.push_back(ia);
	indices.push_back(ib);
	indices.push_back(ic);
}

uint32_t IsoSurface::AddVertex(const Vector3 &p) {
	const uint32_t found = weld.Find(p);
	if (found != VertexWeld::kNone)
		return found;
	// The vertex list and the weld grow in step, one entry each, so that an index returned by Find
	// is valid in vertices.
	vertices.push_back(p);
	weld.Append(p);
	return vertices.size() - 1;
}

// The field has two more samples than cubes along each axis, so 2 x 2 x 2 cubes need 4 x 4 x 4 =
// 64 floats. The additions are done in 64 bits and cannot wrap; a product that overflows becomes
// UINT64_MAX.
uint64_t IsoSurfaceFieldFloatCount(uint32_t width, uint32_t height, uint32_t depth) {
	uint64_t product = 0;
	const uint64_t w = uint64_t(width) + 2, h = uint64_t(height) + 2, d = uint64_t(depth) + 2;
	if (__builtin_mul_overflow(w, h, &product) || __builtin_mul_overflow(product, d, &product))
		return UINT64_MAX;
	return product;
}

bool IsoSurfaceFieldFits(const BinaryBlob &field, uint32_t width, uint32_t height, uint32_t depth) {
	const uint64_t floats = IsoSurfaceFieldFloatCount(width, height, depth);
	// Dividing the byte size avoids an overflow in the multiplication, and no quotient can reach
	// UINT64_MAX, so an overflowed count is refused.
	return floats <= field.GetDataSize() / sizeof(float);
}

void PolygoniseIsoSurface(uint32_t width, uint32_t height, uint32_t depth, const BinaryBlob &field, float isolevel,
                          IsoSurface &surface, const Vector3 &scale) {
	// The size has to be checked here, since the pointer overload receives no length. On failure
	// the surface is left as it was.
	if (!IsoSurfaceFieldFits(field, width, height, depth)) {
		error(format("Invalid BinaryBlob size: %1 bytes hold fewer than the %2 floats of the field")
		          .arg(field.GetDataSize())
		          .arg(IsoSurfaceFieldFloatCount(width, height, depth))
		          .c_str());
		return;
	}
	PolygoniseIsoSurface(width, height, depth, reinterpret_cast<const float *>(field.GetData()), isolevel, surface,
	                     scale);
}

namespace {

// The walk that defines the result: every cube in turn, its corner positions carried from cube to
// cube as running sums of the scale, three welds per triangle. The sweep gives the same faster
// wherever those sums form one grid; this serves the other scales.
void PolygoniseCubeByCube(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
                          IsoSurface &surface, const Vector3 &scale) {
	using namespace marching_cubes;
	// Samples run along x first, then z, then y. With width and depth 2, nx is 4 and nxz is 16, so
	// the sample at x, y, z = 1, 1, 1 has index 1 + 4 + 16 = 21.
	const uint64_t nx = uint64_t(width) + 2, nxz = nx * (uint64_t(depth) + 2);
	// Sample offsets of the eight corners from corner c0.
	uint64_t offset[8];
	for (int c = 0; c < 8; ++c)
		offset[c] = kCorner[c][0] + nx * kCorner[c][2] + nxz * kCorner[c][1];

	// Corner positions are carried from cube to cube, starting at the origin.
	Vector3 p[8];
	for (int c = 0; c < 8; ++c)
		p[c] = Vector3(kCorner[c][0] * scale.x, kCorner[c][1] * scale.y, kCorner[c][2] * scale.z);
	const auto shift = [&p](float dx, float dy, float dz) {
		for (Vector3 &q : p)
			q = Vector3(q.x + dx, q.y + dy, q.z + dz);
	};

	for (uint32_t y = 0; y < height; ++y) {
		for (uint32_t z = 0; z < depth; ++z) {
			const float *row = field + nx * z + nxz * y;
			for (uint32_t x = 0; x < width; ++x) {
				float val[8];
				unsigned cube = 0;
				for (int c = 0; c < 8; ++c) {
					val[c] = row[x + offset[c]];
					// A sample equal to the isolevel leaves its bit clear, and so does a NaN,
					// because the comparison is then false.
					if (isolevel > val[c])
						cube |= 1u << c;
				}
				const uint16_t edges = kEdgeTable.mask[cube];
				if (edges) {
					Vector3 points[12];
					for (int e = 0; e < 12; ++e) {
						if (!(edges & (1u << e)))
							continue;
						const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
						const float delta = val[b] - val[a];
						// The share of the way from corner a to b: values 2 and 6 with isolevel 3
						// give 0.25. Equal or NaN values give 0, which places the point on corner
						// a and avoids dividing by zero.
						const float t = (delta != 0.f && !std::isnan(delta)) ? (isolevel - val[a]) / delta : 0.f;
						points[e] = Vector3(p[a].x + t * (p[b].x - p[a].x), p[a].y + t * (p[b].y - p[a].y),
						                    p[a].z + t * (p[b].z - p[a].z));
					}
					const int8_t *triangles = kTriangleTable[cube];
					// The table row lists edge numbers in threes and ends at -1.
					for (int i = 0; triangles[i] != -1; i += 3)
						surface.AddTriangle(points[triangles[i]], points[triangles[i + 1]], points[triangles[i + 2]]);
				}
				shift(scale.x, 0.f, 0.f);
			}
			// Takes back the whole row in one step, for example -2 for 4 cubes of 0.5, and moves
			// on in z. Computing positions from the cube index instead could change their last
			// bits.
			shift(-float(width) * scale.x, 0.f, scale.z);
		}
		shift(0.f, scale.y, -float(depth) * scale.z);
	}
}

} // namespace

void PolygoniseIsoSurface(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
                          IsoSurface &surface, const Vector3 &scale) {
	if (!field)
		return;
	// A field larger than the caches hold is read once more by the normals after the sweep; the sweep
	// makes them layer by layer instead, while the layer's samples are at hand.
	constexpr uint64_t kCachedFieldBytes = uint64_t(4) << 20;
	// The limit is 1048576 floats: 100 cubes per axis need 102 cubed = 1061208 and count as large,
	// while 99 need 1030301 and do not.
	const bool large = IsoSurfaceFieldFloatCount(width, height, depth) > kCachedFieldBytes / sizeof(float);
	bool normals_made = false;
	// When Run returns false, the cube walk makes the triangles instead. For a smaller field the
	// sweep gets no flag to set, so normals_made stays false and ComputeNormals runs below.
	if (!MarchingCubesSweep::Run(width, height, depth, field, isolevel, surface, scale,
	                             large ? &normals_made : nullptr))
		PolygoniseCubeByCube(width, height, depth, field, isolevel, surface, scale);
	if (!normals_made)
		ComputeNormals(surface, field, width, height, depth, scale);
}

// Turns the indexed surface into triangles with normals stored per corner instead of per vertex.
// An allocation failure logs an error and returns, leaving the geometry partly filled.
void IsoSurfaceToCoreGeometry(const IsoSurface &surface, Geometry &geometry) {
	const uint32_t vertices = surface.vertices.size(), polygons = surface.indices.size() / 3;
	if (!geometry.AllocateVertex(vertices) || !geometry.AllocatePolygon(polygons)) {
		error("Iso-surface to core geometry: out of memory");
		return;
	}
	for (uint32_t i = 0; i < vertices; ++i)
		geometry.Vertex[i] = surface.vertices[i];
	// The sizes must be set before AllocatePolygonBinding, which lays out the binding from them.
	for (uint32_t i = 0; i < polygons; ++i) {
		geometry.Primitive[i].Size = 3;
		geometry.Primitive[i].Material = 0;
	}
	const uint32_t corners = 3 * polygons;
	if (!geometry.AllocatePolygonBinding() || !geometry.AllocateMaterialTable(1) ||
	    !geometry.AllocateVertexNormal(corners)) {
		error("Iso-surface to core geometry: out of memory");
		return;
	}
	geometry.SetMaterial(0, "@core/materials/default.mat");
	const uint32_t normals = surface.normals.size();
	for (uint32_t i = 0; i < corners; ++i) {
		// One vertex index serves both arrays, so corners sharing a vertex receive the same
		// normal. A vertex beyond the end of the normals gets a zero vector.
		const uint32_t v = surface.indices[i];
		geometry.PrimitiveBinding[i] = v;
		geometry.VertexNormal[i] = v < normals ? surface.normals[v] : Vector3(0, 0, 0);
	}
}

} // namespace vx::core
