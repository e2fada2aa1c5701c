/*
 * Turns per-corner normals or tangent frames into coloured line segments. Both builders first
 * check the geometry, then share one template that walks the binding and asks a callback for each
 * corner's vector. An output's count stays 0 until its arrays are completely filled.
 */
#include "engine/geometry/geometry_debug_lines.h"

namespace vx::core {

namespace {

// Whether per-corner data of per_corner_count elements can be walked along the binding: one
// element per binding index, one binding index per polygon corner, and every vertex present.
bool CornersMatch(const Geometry &geometry, uint32_t per_corner_count) {
	uint32_t bindings = geometry.PrimitiveBinding.count();
	if (per_corner_count != bindings || bindings == 0 || geometry.ComputePolygonBindingCount() != bindings)
		return false;
	// BuildLines looks positions up through the binding without a range check, so one bad index
	// rejects the whole geometry.
	for (uint32_t index : geometry.PrimitiveBinding)
		if (index >= geometry.Vertex.count())
			return false;
	return true;
}

// Lines from each corner's position along one vector per corner.
template <class Direction>
bool BuildLines(const Geometry &geometry, const Color &color, float length, Direction direction, DebugLines &out) {
	uint32_t n = geometry.PrimitiveBinding.count();
	out.count = 0;
	// The product is taken in 64 bits because n * 2 would wrap in 32 bits from n = 2147483648 on.
	if (uint64_t(n) * 2 > UINT32_MAX || !out.positions.resize(0) || !out.positions.resize(n * 2) ||
	    !out.colors.resize(0) || !out.colors.resize(n * 2))
		return false;
	for (uint32_t i = 0; i < n; ++i) {
		const Vector3 &p = geometry.Vertex[geometry.PrimitiveBinding[i]];
		out.positions[2 * i] = p;
		out.positions[2 * i + 1] = p + direction(i) * length;
		out.colors[2 * i] = color;
		out.colors[2 * i + 1] = color;
	}
	out.count = n;
	return true;
}

} // namespace

bool BuildGeometryNormalLines(const Geometry &geometry, const Color &color, float length, DebugLines &out) {
	out.count = 0;
	if (!CornersMatch(geometry, geometry.VertexNormal.count()))
		return false;
	return BuildLines(
	    geometry, color, length, [&](uint32_t i) { return geometry.VertexNormal[i]; }, out);
}

bool BuildGeometryTangentLines(const Geometry &geometry, const Color &t_color, const Color &b_color, float length,
                               DebugLines &t_out, DebugLines &b_out) {
	// Cleared before the check, so a rejected geometry leaves no lines from an earlier call.
	t_out.count = b_out.count = 0;
	if (!CornersMatch(geometry, geometry.VertexTangentFrame.count()))
		return false;
	const array<TangentFrame> &frames = geometry.VertexTangentFrame;
	return BuildLines(
	           geometry, t_color, length, [&](uint32_t i) { return frames[i].T; }, t_out) &&
	       BuildLines(
	           geometry, b_color, length, [&](uint32_t i) { return frames[i].B; }, b_out);
}

} // namespace vx::core
