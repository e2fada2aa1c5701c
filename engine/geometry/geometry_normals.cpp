#include "engine/geometry/geometry.h"

#include "engine/foundation/log.h"
#include "engine/geometry/crease_tree.h"
#include "engine/geometry/unit_or_self.h"
#include "engine/geometry/vertex_polygon_index.h"
#include "engine/math/scalar.h"

#include <cmath>

namespace vx::core {

bool Geometry::ComputePolygonNormal(bool force) {
	if (Primitive.empty() || Vertex.empty())
		return false;
	if (!force && PrimitiveNormal.count() == Primitive.count())
		return true;
	if (!PrimitiveNormal.allocate(Primitive.count()))
		return false;
	const uint32_t *binding = PrimitiveBinding.data();
	uint64_t bindings = PrimitiveBinding.count(), offset = 0;
	uint32_t vertices = Vertex.count();
	for (uint32_t p = 0; p < Primitive.count(); offset += Primitive[p].Size, ++p) {
		const uint32_t *run = binding + offset;
		// Fewer than three corners, corners past the binding or a missing vertex: no plane.
		if (Primitive[p].Size < 3 || offset + 3 > bindings || run[0] >= vertices || run[1] >= vertices ||
		    run[2] >= vertices) {
			PrimitiveNormal[p] = Vector3(0, 0, 0);
			continue;
		}
		const Vector3 &q0 = Vertex[run[0]];
		PrimitiveNormal[p] = UnitOrSelf((Vertex[run[1]] - q0).Cross(Vertex[run[2]] - q0));
	}
	return true;
}

namespace {

// Sums, for each corner of one vertex, its polygon's normal and the normals of the vertex's
// other polygons within the crease, in list order, with each pair's dot product taken once.
class VertexNormalSums {
public:
	explicit VertexNormalSums(float cos_angle) : c(cos_angle) {}

	bool Run(const VertexPolygonIndex &index, uint32_t vertices, const Vector3 *polygon_normals, Vector3 *out) {
		for (uint32_t v = 0; v < vertices; ++v) {
			uint32_t m = index.GetCount(v);
			if (m == 0)
				continue;
			const VertexPolygonIndex::Entry *entries = index.GetEntries(v);
			if (m <= 64)
				Small(m, entries, polygon_normals, out);
			else
				Large(m, entries, polygon_normals, out);
		}
		return true;
	}

private:
	// Up to 64 corners: the normals side by side (left unset, unlike Vector3s) and the pairs
	// within the crease as one bit mask per corner.
	void Small(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, Vector3 *out) {
		float x[64], y[64], z[64];
		uint64_t within[64];
		for (uint32_t a = 0; a < m; ++a) {
			const Vector3 &n = normals[entries[a].polygon];
			x[a] = n.x, y[a] = n.y, z[a] = n.z;
			within[a] = 0;
		}
		for (uint32_t a = 0; a < m; ++a)
			for (uint32_t b = a + 1; b < m; ++b)
				if (entries[a].polygon != entries[b].polygon && x[b] * x[a] + y[b] * y[a] + z[b] * z[a] >= c) {
					within[a] |= uint64_t(1) << b;
					within[b] |= uint64_t(1) << a;
				}
		// A smooth vertex whose polygons are all distinct and all within the crease of each
		// other gives every corner the same sum: taken once, in list order, and normalised once.
		uint64_t all = m == 64 ? ~uint64_t(0) : (uint64_t(1) << m) - 1;
		bool smooth = true;
		for (uint32_t a = 0; a < m && smooth; ++a)
			smooth = within[a] == (all & ~(uint64_t(1) << a));
		if (smooth) {
			Vector3 s;
			for (uint32_t b = 0; b < m; ++b)
				s = s + Vector3(x[b], y[b], z[b]);
			Vector3 unit = UnitOrSelf(s);
			for (uint32_t a = 0; a < m; ++a)
				out[entries[a].corner] = unit;
			return;
		}
		for (uint32_t a = 0; a < m; ++a) {
			Vector3 s(x[a], y[a], z[a]);
			for (uint64_t bits = within[a]; bits; bits &= bits - 1) {
				uint32_t b = uint32_t(__builtin_ctzll(bits));
				s = s + Vector3(x[b], y[b], z[b]);
			}
			out[entries[a].corner] = UnitOrSelf(s);
		}
	}

	// A vertex shared by many polygons (a pole, the centre of a fan). When all its normals lie in
	// a cone narrower than half the crease angle, every pair is within the crease and each
	// corner's sum is the whole sum (less the extra copies of its own polygon): linear work.
	// Otherwise each corner walks the list, which costs the square of the vertex's valence, or,
	// past 256 corners, looks its neighbours up in a tree of the normals.
	void Large(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, Vector3 *out) {
		Vector3 total;
		for (uint32_t b = 0; b < m; ++b)
			total = total + normals[entries[b].polygon];
		if (WithinHalfCrease(m, entries, normals, UnitOrSelf(total))) {
			for (uint32_t a = 0; a < m;) {
				// A polygon's corners at this vertex are next to each other in the list.
				uint32_t polygon = entries[a].polygon, copies = 1;
				while (a + copies < m && entries[a + copies].polygon == polygon)
					++copies;
				const Vector3 &n = normals[polygon];
				Vector3 unit = UnitOrSelf(copies == 1 ? total : total - n * float(copies - 1));
				for (uint32_t k = 0; k < copies; ++k)
					out[entries[a + k].corner] = unit;
				a += copies;
			}
			return;
		}
		if (m > 256 && tree.Build(m, entries, normals, c)) {
			for (uint32_t a = 0; a < m;) {
				// A polygon's corners at this vertex are next to each other in the list.
				uint32_t copies = 1;
				while (a + copies < m && entries[a + copies].polygon == entries[a].polygon)
					++copies;
				for (uint32_t k = 0; k < copies; ++k)
					out[entries[a + k].corner] = UnitOrSelf(tree.Sum(a + k, copies));
				a += copies;
			}
			return;
		}
		for (uint32_t a = 0; a < m; ++a) {
			const Vector3 &nj = normals[entries[a].polygon];
			Vector3 s = nj;
			for (uint32_t b = 0; b < m; ++b)
				if (entries[b].polygon != entries[a].polygon && normals[entries[b].polygon].Dot(nj) >= c)
					s = s + normals[entries[b].polygon];
			out[entries[a].corner] = UnitOrSelf(s);
		}
	}

	// Whether every normal is a unit vector within half the crease angle of the axis, with a
	// margin far above float rounding, so that no pair's dot product can fall below c.
	bool WithinHalfCrease(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals,
	                      const Vector3 &axis) const {
		if (axis.Len2() == 0.f)
			return false;
		const float crease = math::ACos(c), margin = 1e-3f;
		if (crease <= 2 * margin)
			return false;
		const float limit = math::Cos(crease / 2 - margin);
		for (uint32_t b = 0; b < m; ++b) {
			const Vector3 &n = normals[entries[b].polygon];
			if (std::fabs(n.Len2() - 1.f) > 1e-4f || n.Dot(axis) < limit)
				return false;
		}
		return true;
	}

	float c;
	CreaseTree tree;
};

} // namespace

bool Geometry::ComputeVertexNormal(float angle, bool force) {
	if (!force && VertexNormal.count() == PrimitiveBinding.count())
		return true;
	if (Primitive.empty() || Vertex.empty() || !ComputePolygonNormal(false))
		return false;
	// Corners are numbered by the sizes; the binding must hold exactly one index per corner (a
	// document may carry another count).
	if (!HasMatchingBinding()) {
		error("The total binding count is wrong. Check that the importer did properly update this flag");
		return false;
	}
	VertexPolygonIndex index;
	if (!index.Build(*this))
		return false;
	// Every normal is written below, so an array of the right count is reused as it is.
	if (VertexNormal.count() != PrimitiveBinding.count() && !VertexNormal.allocate(PrimitiveBinding.count()))
		return false;
	// Corners whose vertex does not exist are in no list: they keep their polygon's normal.
	if (!index.IsComplete()) {
		uint32_t i = 0;
		for (uint32_t j = 0; j < Primitive.count(); ++j)
			for (uint32_t corner = 0; corner < Primitive[j].Size; ++corner, ++i)
				VertexNormal[i] = UnitOrSelf(PrimitiveNormal[j]);
	}
	VertexNormalSums sums(math::Cos(angle));
	return sums.Run(index, Vertex.count(), PrimitiveNormal.data(), VertexNormal.data());
}

void Geometry::ComputeVertexPolygonList(array<VertexPolygonList> &out) const {
	if (Primitive.empty() || Vertex.empty())
		return;
	VertexPolygonIndex index;
	if (!out.allocate(Vertex.count()) || !index.Build(*this))
		return;
	for (VertexPolygonList &entry : out) {
		entry.count = 0;
		entry.capacity = 0;
		entry.polygons = array<uint32_t>();
	}
	for (uint32_t v = 0; v < Vertex.count(); ++v) {
		VertexPolygonList &entry = out[v];
		uint32_t count = index.GetCount(v);
		if (!count || !entry.polygons.allocate(count))
			continue;
		entry.capacity = count;
		// The count is 16 bits wide: a vertex shared by more corners lists the first 65535.
		entry.count = uint16_t(count > UINT16_MAX ? UINT16_MAX : count);
		const VertexPolygonIndex::Entry *entries = index.GetEntries(v);
		for (uint32_t e = 0; e < entry.count; ++e)
			entry.polygons[e] = entries[e].polygon;
	}
}

} // namespace vx::core
