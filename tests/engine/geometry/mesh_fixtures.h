#pragma once

// Small meshes built through the geometry's own building operations.

#include "engine/geometry/geometry.h"

#include <initializer_list>
#include <vector>

namespace vx::test {

struct PolygonSpec {
	std::vector<uint32_t> corners;
	uint8_t material = 0;
};

// Positions, polygons and a material table of the given paths; nothing per corner.
inline void BuildMesh(core::Geometry &g, std::initializer_list<Vector3> positions,
                      std::initializer_list<PolygonSpec> polygons,
                      std::initializer_list<const char *> materials = {"m"}) {
	g.SetName("mesh");
	g.AllocateVertex(uint32_t(positions.size()));
	uint32_t i = 0;
	for (const Vector3 &p : positions)
		g.SetVertex(i++, p);
	g.AllocatePolygon(uint32_t(polygons.size()));
	i = 0;
	for (const PolygonSpec &p : polygons)
		g.SetPolygon(i++, int(p.corners.size()), p.material);
	if (polygons.size())
		g.AllocatePolygonBinding();
	i = 0;
	for (const PolygonSpec &p : polygons)
		g.SetPolygonBinding(i++, uint32_t(p.corners.size()), p.corners.data());
	g.AllocateMaterialTable(uint32_t(materials.size()));
	i = 0;
	for (const char *m : materials)
		g.SetMaterial(int(i++), m);
}

// Two triangles sharing the edge 1-2, both in the plane y = 0.
inline void BuildFlatPair(core::Geometry &g) {
	BuildMesh(g, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {{{0, 1, 2}}, {{2, 1, 3}}});
}

// Two faces meeting at 90 degrees along the edge 0-1 (the Z axis): one in y = 0, one in x = 0.
inline void BuildFold(core::Geometry &g) {
	BuildMesh(g, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{1, 0, 3}}});
}

} // namespace vx::test
