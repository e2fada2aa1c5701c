/*
 * Draws navigation meshes as translucent triangles for debugging. DrawDebugVisuals walks the nodes
 * and then the scene components, and passes each geometry's layers down to be collected into
 * triangle lists and drawn. The vertices stay in the geometry's own space, so the world matrix has
 * to be set before each draw.
 */
#include "engine/foundation/vector.h"
#include "engine/math/color.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/navigation/navigation_mesh_triangles.h"
#include "engine/navigation/navigation_node.h"
#include "engine/navigation/navigation_system.h"

#include <mutex>

namespace vx::core {

namespace {

// The ground triangles, each shaded by how steep it is: flat ground light, slopes darker.
void CollectTriangles(const dtNavMesh &mesh, vector<Vector3> &positions, vector<Color> &colors) {
	ForEachGroundTriangle(mesh, [&](const Vector3 &a, const Vector3 &b, const Vector3 &c) {
		// The y of the unit normal is the cosine of the slope: flat ground gives 1 and the colour
		// (0.5, 0.5, 0.75), a 60 degree slope gives 0.5 and (0.25, 0.25, 0.375). Alpha stays 0.25.
		const float w = (b - a).Cross(c - a).Normalized().y;
		const Color shade(0.5f * w, 0.5f * w, 0.75f * w, 0.25f);
		for (const Vector3 *v : {&a, &b, &c}) {
			positions.push_back(*v);
			colors.push_back(shade);
		}
	});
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
	renderer.EnableBlending(false);
}

void DrawNavigation(render::RenderSystem &render_system, gpu::Renderer &renderer, const Navigation *navigation) {
	// Holding a reference keeps the meshes alive through the draw even if the component gets
	// another geometry.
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
	// Held over both loops, as both lists are read under it.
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
