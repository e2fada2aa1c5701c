#pragma once

#include "engine/math/vector3.h"

#include <recastnavigation/DetourNavMesh.h>

namespace vx::core {

// Calls visit(a, b, c) for every triangle of the detail meshes of the mesh's ground polygons,
// tile by tile (tiles without a header are skipped). A detail corner below the polygon's vertex
// count is one of the polygon's own vertices, else one of the tile's detail vertices.
template <class Visit> void ForEachGroundTriangle(const dtNavMesh &mesh, Visit &&visit) {
	for (int t = 0; t < mesh.getMaxTiles(); ++t) {
		const dtMeshTile *tile = mesh.getTile(t);
		if (!tile || !tile->header)
			continue;
		for (int p = 0; p < tile->header->polyCount; ++p) {
			const dtPoly &polygon = tile->polys[p];
			if (polygon.getType() != DT_POLYTYPE_GROUND)
				continue;
			const dtPolyDetail &detail = tile->detailMeshes[p];
			for (int j = 0; j < detail.triCount; ++j) {
				const unsigned char *corners = &tile->detailTris[(detail.triBase + j) * 4];
				Vector3 v[3];
				for (int k = 0; k < 3; ++k) {
					const float *at = corners[k] < polygon.vertCount
					                      ? &tile->verts[polygon.verts[corners[k]] * 3]
					                      : &tile->detailVerts[(detail.vertBase + corners[k] - polygon.vertCount) * 3];
					v[k] = Vector3(at[0], at[1], at[2]);
				}
				visit(v[0], v[1], v[2]);
			}
		}
	}
}

} // namespace vx::core
