/*
 * Draws the navigation meshes as translucent triangles for debugging. For each navigation node,
 * then for the scene-level components, the world matrix is set first and each layer's mesh is then
 * gathered into flat arrays and drawn in one call. The vertices are passed on untransformed, so
 * that matrix alone places them.
 */
#include "engine/foundation/vector.h"
#include "engine/math/color.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/navigation/navigation_node.h"
#include "engine/scene/navigation/navigation_system.h"

#include <recastnavigation/DetourNavMesh.h>

#include <mutex>

namespace vx::core {

namespace {

// The triangles of the ground polygons' detail meshes, tile by tile, each shaded by how steep it
// is: flat ground light, slopes darker.
void CollectTriangles(const dtNavMesh &mesh, vector<Vector3> &positions, vector<Color> &colors) {
	for (int t = 0; t < mesh.getMaxTiles(); ++t) {
		const dtMeshTile *tile = mesh.getTile(t);
		// The loop covers the mesh's tile capacity; a slot without a header holds no tile.
		if (!tile || !tile->header)
			continue;
		for (int p = 0; p < tile->header->polyCount; ++p) {
			const dtPoly &polygon = tile->polys[p];
			if (polygon.getType() != DT_POLYTYPE_GROUND)
				continue;
			const dtPolyDetail &detail = tile->detailMeshes[p];
			for (int j = 0; j < detail.triCount; ++j) {
				// Each detail triangle takes four bytes: three corner indices, then edge flags,
				// which are not needed here.
				const unsigned char *corners = &tile->detailTris[(detail.triBase + j) * 4];
				Vector3 v[3];
				for (int k = 0; k < 3; ++k) {
					// Indices below vertCount name the polygon's own vertices, the rest its extra
					// detail vertices. With vertCount 5 and vertBase 20, corner 7 is detail vertex
					// 22.
					const float *at = corners[k] < polygon.vertCount
					                      ? &tile->verts[polygon.verts[corners[k]] * 3]
					                      : &tile->detailVerts[(detail.vertBase + corners[k] - polygon.vertCount) * 3];
					v[k] = Vector3(at[0], at[1], at[2]);
				}
				// The y of the unit normal is 1 on flat ground and 0.5 on a 60 degree slope, which
				// halves the colour; alpha stays the same.
				const float w = (v[1] - v[0]).Cross(v[2] - v[0]).Normalized().y;
				const Color shade(0.5f * w, 0.5f * w, 0.75f * w, 0.25f);
				for (int k = 0; k < 3; ++k) {
					positions.push_back(v[k]);
					colors.push_back(shade);
				}
			}
		}
	}
}

void DrawNavigationMesh(render::RenderSystem &render_system, gpu::Renderer &renderer, const dtNavMesh &mesh) {
	vector<Vector3> positions;
	vector<Color> colors;
	CollectTriangles(mesh, positions, colors);
	if (positions.empty())
		return;
	renderer.EnableBlending(true);
	renderer.SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
	render_system.DrawTriangleAuto(positions.size() / 3, positions.data(), colors.data(), nullptr, nullptr, nullptr, 0);
	// Blending ends up off, whatever it was before.
	renderer.EnableBlending(false);
}

void DrawNavigation(render::RenderSystem &render_system, gpu::Renderer &renderer, const Navigation *navigation) {
	// This reference keeps the geometry alive while its layers are drawn.
	shared_ptr<NavigationGeometry> geometry = navigation ? navigation->GetGeometry() : nullptr;
	if (!geometry)
		return;
	for (uint32_t layer = 0; layer < geometry->GetLayerCount(); ++layer)
		if (const dtNavMesh *mesh = geometry->GetNavMesh(layer))
			DrawNavigationMesh(render_system, renderer, *mesh);
}

} // namespace

void NavigationSystem::DrawDebugVisuals(render::RenderSystem &render_system) {
	gpu::Renderer *renderer = render_system.GetRenderer();
	if (!renderer)
		return;
	// Held through both loops, drawing included.
	std::lock_guard<critical_section> guard(lock);
	for (Node *node : navigation_nodes) {
		renderer->SetWorldMatrix(NavigationNodeWorld(*node));
		DrawNavigation(render_system, *renderer, NavigationOfNode(*node));
	}
	// Scene-level meshes lie in world space.
	renderer->SetWorldMatrix(Matrix4::Identity);
	for (Navigation *navigation : scene_components)
		DrawNavigation(render_system, *renderer, navigation);
}

} // namespace vx::core
