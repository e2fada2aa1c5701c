#include "engine/geometry/geometry.h"

#include "engine/foundation/log.h"
#include "engine/geometry/vertex_polygon_index.h"
#include "engine/geometry/unit_or_self.h"
#include "engine/math/scalar.h"

namespace vx::core {

bool Geometry::ComputePolygonNormal(bool force) {
	if (Primitive.empty() || Vertex.empty())
		return false;
	if (!force && PrimitiveNormal.count() == Primitive.count())
		return true;
	if (!PrimitiveNormal.allocate(Primitive.count()))
		return false;
	uint32_t vertices = Vertex.count();
	for (uint32_t p = 0; p < Primitive.count(); ++p) {
		const uint32_t *run = GetPolygonBinding(p);
		// Fewer than three corners, no binding or a missing vertex: no plane to speak of.
		if (Primitive[p].Size < 3 || !run || run[0] >= vertices || run[1] >= vertices || run[2] >= vertices) {
			PrimitiveNormal[p] = Vector3(0, 0, 0);
			continue;
		}
		const Vector3 &q0 = Vertex[run[0]];
		PrimitiveNormal[p] = UnitOrSelf((Vertex[run[1]] - q0).Cross(Vertex[run[2]] - q0));
	}
	return true;
}

bool Geometry::ComputeVertexNormal(float angle, bool force) {
	if (!force && VertexNormal.count() == PrimitiveBinding.count())
		return true;
	if (Primitive.empty() || Vertex.empty() || !ComputePolygonNormal(false))
		return false;
	// The corners are walked in binding order, so the binding must hold exactly one index per
	// corner (a document may carry another count).
	if (!HasMatchingBinding()) {
		error("The total binding count is wrong. Check that the importer did properly update this flag");
		return false;
	}
	VertexPolygonIndex index;
	if (!index.Build(*this))
		return false;
	if (!VertexNormal.allocate(PrimitiveBinding.count()))
		return false;

	const float c = math::Cos(angle);
	const Vector3 *normals = PrimitiveNormal.data();
	uint32_t vertices = Vertex.count();
	uint32_t i = 0;
	for (uint32_t j = 0; j < Primitive.count(); ++j) {
		const Vector3 nj = normals[j];
		for (uint32_t corner = 0; corner < Primitive[j].Size; ++corner, ++i) {
			uint32_t v = PrimitiveBinding[i];
			Vector3 s = nj;
			if (v < vertices) {
				const uint32_t *list = index.GetPolygons(v);
				for (uint32_t e = 0, count = index.GetCount(v); e < count; ++e) {
					uint32_t g = list[e];
					if (g != j && normals[g].Dot(nj) >= c)
						s = s + normals[g];
				}
			}
			VertexNormal[i] = UnitOrSelf(s);
		}
	}
	return true;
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
		const uint32_t *polygons = index.GetPolygons(v);
		for (uint32_t e = 0; e < entry.count; ++e)
			entry.polygons[e] = polygons[e];
	}
}

} // namespace vx::core
