/*
 * Joins several geometries into one new geometry in two passes over the sources. The first pass
 * sums element counts, so that the sums can be checked and the main arrays allocated once at full
 * size. The second appends each source at running vertex, corner and polygon offsets, transforming
 * positions and directions and rewriting vertex and material indices to match the merged arrays.
 * Material paths gather in a shared table during that pass and reach the result only afterwards,
 * when their number is known.
 */
#include "engine/geometry/geometry_merge.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <cstring>
#include <memory>

namespace vx::core {

namespace {

// Merged indices are stored as uint8_t, so 255 is the highest an entry can have.
constexpr uint32_t MaxMergedMaterials = 256;

// The merged material table and, per source, where each of its paths went.
struct MaterialMerge {
	string paths[MaxMergedMaterials];
	uint32_t used = 0;

	// Linear search, so equal paths share one entry across sources: a, b, a gives 0, 1, 0. Once
	// the table is full, a new path is not stored and gets index 255.
	uint8_t Map(const char *path) {
		for (uint32_t i = 0; i < used; ++i)
			if (paths[i] == path)
				return uint8_t(i);
		if (used < MaxMergedMaterials) {
			paths[used] = path;
			return uint8_t(used++);
		}
		return uint8_t(MaxMergedMaterials - 1);
	}
};

// Sums are 64-bit so that adding 32-bit counts cannot wrap before Fits compares them with
// UINT32_MAX.
struct Totals {
	uint64_t vertices = 0, bindings = 0, polygons = 0;
	uint32_t channels = 0;
};

// The first n elements of the source where it has them, the default past its end.
template <class T> void CopyOrFill(T *out, uint32_t n, const array<T> &source, const T &fallback) {
	// With n = 6 and a source of 4, elements 0 to 3 are copied and 4 and 5 get the fallback;
	// surplus source elements are ignored.
	uint32_t kept = source.count() < n ? source.count() : n;
	if (kept)
		std::memcpy(static_cast<void *>(out), static_cast<const void *>(source.data()), size_t(kept) * sizeof(T));
	for (uint32_t k = kept; k < n; ++k)
		out[k] = fallback;
}

// Matrix4::Rotate of both vectors of each frame, the same arithmetic without a call per vector.
void RotateFrames(const Matrix4 &m, TangentFrame *frames, uint32_t n) {
	const float *e = m.e;
	auto rotate = [e](Vector3 &v) {
		// Copied first because v is overwritten while its old components are still needed.
		const float x = v.x, y = v.y, z = v.z;
		v.x = e[0] * x + e[1] * y + e[2] * z;
		v.y = e[4] * x + e[5] * y + e[6] * z;
		v.z = e[8] * x + e[9] * y + e[10] * z;
	};
	for (uint32_t k = 0; k < n; ++k) {
		rotate(frames[k].T);
		rotate(frames[k].B);
	}
}

bool Fits(const Totals &t) { return t.vertices <= UINT32_MAX && t.bindings <= UINT32_MAX && t.polygons <= UINT32_MAX; }

} // namespace

Geometry *GeometryMerge(const char *name, uint32_t count, const Geometry *const *geometries,
                        const Matrix4 *transforms) {
	auto merged = std::make_unique<Geometry>();
	merged->SetName(name);
	Totals totals;
	for (uint32_t s = 0; s < count; ++s) {
		const Geometry *source = geometries ? geometries[s] : nullptr;
		if (!source)
			continue;
		totals.vertices += source->Vertex.count();
		totals.bindings += source->PrimitiveBinding.count();
		totals.polygons += source->Primitive.count();
		// The widest source sets the channel count; channels are matched by index, not appended.
		if (source->VertexUVSet.size() > totals.channels)
			totals.channels = source->VertexUVSet.size();
	}
	if (!Fits(totals)) {
		error(format("GeometryMerge('%1'): the %2 sources hold more elements than one geometry can")
		          .arg(name)
		          .arg(count)
		          .c_str());
		return nullptr;
	}
	uint32_t bindings = uint32_t(totals.bindings);
	Geometry &g = *merged;
	if (!g.Vertex.allocate(uint32_t(totals.vertices)) || !g.PrimitiveBinding.allocate(bindings) ||
	    !g.Primitive.allocate(uint32_t(totals.polygons)) || !g.VertexNormal.allocate(bindings) ||
	    !g.VertexColor.allocate(bindings) || !g.VertexTangentFrame.allocate(bindings) ||
	    !g.AllocateUVChannels(totals.channels, bindings)) {
		error(format("GeometryMerge('%1'): out of memory").arg(name).c_str());
		return nullptr;
	}

	auto merge = std::make_unique<MaterialMerge>();
	array<uint8_t> map;
	uint32_t vertex_base = 0, binding_base = 0, polygon_base = 0;
	for (uint32_t s = 0; s < count; ++s) {
		const Geometry *source = geometries ? geometries[s] : nullptr;
		if (!source)
			continue;
		// Indexed by s, so a null source still uses up its matrix slot.
		const Matrix4 &m = transforms ? transforms[s] : Matrix4::Identity;

		uint32_t materials = source->GetMaterialCount();
		if (!map.resize(materials))
			return nullptr;
		for (uint32_t k = 0; k < materials; ++k)
			map[k] = merge->Map(source->GetMaterial(int(k)));

		m.Transform(g.Vertex.data() + vertex_base, source->Vertex.data(), source->Vertex.count());

		for (uint32_t k = 0; k < source->Primitive.count(); ++k) {
			Polygon polygon;
			polygon.Size = source->Primitive[k].Size;
			// A material the source itself does not have falls back to the first entry.
			uint8_t material = source->Primitive[k].Material;
			// Index 0 is the merged table's first entry, which may come from another source.
			polygon.Material = material < materials ? map[material] : 0;
			g.Primitive[polygon_base + k] = polygon;
		}

		// Per-corner arrays: the source's elements as they are, defaults past their end, then the
		// directions rotated in place in one pass each.
		uint32_t n = source->PrimitiveBinding.count();
		const uint32_t *from_binding = source->PrimitiveBinding.data();
		// Indices shift by the vertices already placed: after a source of 8 vertices, index 3
		// becomes 11.
		uint32_t *to_binding = g.PrimitiveBinding.data() + binding_base;
		for (uint32_t k = 0; k < n; ++k)
			to_binding[k] = from_binding[k] + vertex_base;
		CopyOrFill(g.VertexNormal.data() + binding_base, n, source->VertexNormal, Vector3(0, 0, 1));
		m.Rotate(g.VertexNormal.data() + binding_base, g.VertexNormal.data() + binding_base, n);
		CopyOrFill(g.VertexColor.data() + binding_base, n, source->VertexColor, Color(0, 0, 0, 1));
		TangentFrame *frames = g.VertexTangentFrame.data() + binding_base;
		CopyOrFill(frames, n, source->VertexTangentFrame, TangentFrame{{1, 0, 0}, {0, 1, 0}});
		RotateFrames(m, frames, n);
		// Corners or channels this source lacks keep what AllocateUVChannels left there.
		for (uint32_t c = 0; c < source->VertexUVSet.size(); ++c) {
			const UVSet &from = source->VertexUVSet[c];
			UVSet &to = g.VertexUVSet[c];
			uint32_t kept = from.count() < n ? from.count() : n;
			for (uint32_t k = 0; k < kept; ++k)
				to[binding_base + k] = from[k];
		}

		// Advanced only after all copies, which rely on the old offsets.
		vertex_base += source->Vertex.count();
		binding_base += n;
		polygon_base += source->Primitive.count();
	}

	if (!g.AllocateMaterialTable(merge->used))
		return nullptr;
	for (uint32_t i = 0; i < merge->used; ++i)
		g.SetMaterial(int(i), merge->paths[i].c_str());
	// Runs once every polygon's Size is in place, as the loop carried over only Size and Material.
	g.UpdatePolygonBindings();
	return merged.release();
}

} // namespace vx::core
