#pragma once

// The crease rule for vertex normals walked literally, corner by corner: the reference that the
// computed normals are compared with.

#include "engine/geometry/geometry.h"

#include <cmath>
#include <vector>

namespace vx::test {

// Each corner's normal: its polygon's normal plus the normals of the other polygons at its vertex
// within the crease angle (every listed corner once, in polygon order), normalised. A corner whose
// vertex does not exist keeps its polygon's normal, normalised.
inline std::vector<Vector3> ReferenceVertexNormals(const core::Geometry &g, float angle) {
	std::vector<std::vector<uint32_t>> lists(g.GetVertexCount());
	uint32_t i = 0;
	for (uint32_t p = 0; p < g.GetPolygonCount(); ++p)
		for (uint32_t c = 0; c < g.Primitive[p].Size; ++c, ++i)
			if (g.PrimitiveBinding[i] < g.GetVertexCount())
				lists[g.PrimitiveBinding[i]].push_back(p);
	auto unit = [](const Vector3 &s) { return s.Len() ? s / s.Len() : s; };
	std::vector<Vector3> normals;
	float cos_angle = std::cos(angle);
	i = 0;
	for (uint32_t j = 0; j < g.GetPolygonCount(); ++j)
		for (uint32_t c = 0; c < g.Primitive[j].Size; ++c, ++i) {
			const Vector3 &nj = g.PrimitiveNormal[j];
			if (g.PrimitiveBinding[i] >= g.GetVertexCount()) {
				normals.push_back(unit(nj));
				continue;
			}
			Vector3 s = nj;
			for (uint32_t other : lists[g.PrimitiveBinding[i]])
				if (other != j && g.PrimitiveNormal[other].Dot(nj) >= cos_angle)
					s = s + g.PrimitiveNormal[other];
			normals.push_back(unit(s));
		}
	return normals;
}

} // namespace vx::test
