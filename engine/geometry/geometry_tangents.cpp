/*
 * Derives tangent frames from positions, normals and UVs, first one per polygon and then one per
 * polygon corner. The corner pass requests the polygon frames from UV channel 0 and fits them to
 * each corner's normal. Both passes treat an array of the right length as finished work, so after
 * an edit that keeps the counts they need force to rebuild.
 */
#include "engine/geometry/geometry.h"

#include "engine/foundation/log.h"
#include "engine/geometry/unit_or_self.h"

namespace vx::core {

bool Geometry::ComputePolygonTangent(uint32_t channel, bool force) {
	if (Primitive.empty() || Vertex.empty())
		return false;
	// Only the count is compared, not the channel, so switching to another UV channel also needs
	// force.
	if (!force && PrimitiveTangentFrame.count() == Primitive.count())
		return true;
	if (!ComputePolygonNormal(false) || channel >= VertexUVSet.size())
		return false;
	if (!PrimitiveTangentFrame.allocate(Primitive.count())) {
		warn("Geometry::ComputePolygonTangent() failed to allocate buffer");
		return false;
	}
	uint32_t vertices = Vertex.count();
	for (uint32_t p = 0; p < Primitive.count(); ++p) {
		const uint32_t *run = GetPolygonBinding(p);
		// Polygons without three usable corners keep whatever frame they had.
		if (Primitive[p].Size <= 2 || !run || run[0] >= vertices || run[1] >= vertices || run[2] >= vertices)
			continue;
		// Positions are looked up through the vertex indices of the run, but UVs are stored per
		// corner and use the place in the binding array itself.
		uint32_t offset = Primitive[p].GetBindingOffset();
		Vector2 uv0 = GetUV(channel, offset), uv1 = GetUV(channel, offset + 1), uv2 = GetUV(channel, offset + 2);
		Vector3 e0 = Vertex[run[0]] - Vertex[run[1]];
		Vector3 e2 = Vertex[run[2]] - Vertex[run[1]];
		// Each vector cancels one UV axis: t runs where x stays constant, b where y does. With
		// corners (1,0,0), (0,0,0), (0,1,0) and UVs (1,0), (0,0), (0,1), t comes from (0,-1,0) and
		// b from (1,0,0).
		Vector3 t = UnitOrSelf(e0 * (uv2.x - uv1.x) - e2 * (uv0.x - uv1.x));
		Vector3 b = UnitOrSelf(e0 * (uv2.y - uv1.y) - e2 * (uv0.y - uv1.y));
		if (t.Cross(b).Dot(PrimitiveNormal[p]) > 0.f) {
			t = t.Reversed();
			b = b.Reversed();
		}
		PrimitiveTangentFrame[p] = {t, b};
	}
	return true;
}

bool Geometry::ComputeVertexTangent(bool negate_t, bool negate_b, bool force) {
	if (Primitive.empty() || Vertex.empty())
		return false;
	if (!force && VertexTangentFrame.count() == PrimitiveBinding.count())
		return true;
	if (!ComputeVertexNormal(DefaultCreaseAngle, false) || !ComputePolygonTangent(0, false))
		return false;
	// The corners are walked in binding order against the normals of the same order.
	if (!HasMatchingBinding() || VertexNormal.count() != PrimitiveBinding.count()) {
		error("The total binding count is wrong. Check that the importer did properly update this flag");
		return false;
	}
	if (!VertexTangentFrame.allocate(PrimitiveBinding.count()))
		return false;
	// Runs on across polygons: with sizes 4 and 3, the second polygon covers corners 4 to 6.
	uint32_t i = 0;
	for (uint32_t j = 0; j < Primitive.count(); ++j) {
		const TangentFrame &frame = PrimitiveTangentFrame[j];
		for (uint32_t corner = 0; corner < Primitive[j].Size; ++corner, ++i) {
			const Vector3 &n = VertexNormal[i];
			// Removes the part along the normal: for n (0,0,1), a T of (0.6,0,0.8) becomes
			// (0.6,0,0).
			Vector3 t = UnitOrSelf(frame.T - n * frame.T.Dot(n));
			Vector3 b = UnitOrSelf(frame.B - n * frame.B.Dot(n));
			VertexTangentFrame[i] = {negate_t ? t.Reversed() : t, negate_b ? b.Reversed() : b};
		}
	}
	return true;
}

// Changes the corner frames only; the polygon frames keep their direction.
void Geometry::ReverseTangentFrame(bool t, bool b) {
	for (TangentFrame &frame : VertexTangentFrame) {
		if (t)
			frame.T = frame.T.Reversed();
		if (b)
			frame.B = frame.B.Reversed();
	}
}

} // namespace vx::core
