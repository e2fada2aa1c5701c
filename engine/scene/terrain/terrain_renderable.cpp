/*
 * Connects a terrain to the render system: it answers for bounds and visibility, hands out
 * primitives with the terrain's settings copied in, and turns the fixed patch meshes into GPU
 * buffers. The buffers stay with the renderable, and its primitives draw from them. Once the
 * terrain is detached, the bounds are an empty default, nothing is visible and no primitive is
 * made.
 */
#include "engine/scene/terrain/terrain_renderable.h"

#include "engine/foundation/log.h"
#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_primitive.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_primitive.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

TerrainRenderable::TerrainRenderable(Terrain *terrain) : terrain(terrain) {}

MinMax TerrainRenderable::GetMinMax() const {
	// Loaded once, so that the test and the uses below see the same pointer even if Detach runs in
	// between.
	const Terrain *owner = GetTerrain();
	if (!owner)
		return MinMax();
	const Node *node = owner->GetNode();
	const Transform *transform = node ? node->GetTransform() : nullptr;
	return transform ? local_box.Transformed(transform->GetWorld()) : local_box;
}

bool TerrainRenderable::IsVisible(const FrustumPlanes &frustum) const {
	return GetTerrain() && ClassifyMinMax(frustum, GetMinMax()) != Outside;
}

// The frustums and views go unused, since the primitive picks and culls its patches when it is
// drawn.
void TerrainRenderable::GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &,
                                            const Matrix4 &, render::PrimitiveLists &lists, Context context) {
	const Terrain *owner = GetTerrain();
	const render::SurfaceShader *surface = surface_shader.get();
	if (!owner || !surface)
		return;
	const render::RenderPass::Pass pass = surface->GetPass(context);
	if (pass >= render::RenderPass::PassCount)
		return;
	// The settings of this frame: the primitive is drawn later, on the rendering worker.
	TerrainPrimitive::Settings settings;
	settings.size = owner->GetSize();
	settings.subdivision_threshold = owner->GetPatchSubdivisionThreshold();
	settings.max_recursion = owner->GetMaxRecursion();
	settings.min_precision = owner->GetMinPrecision();
	settings.wireframe = owner->GetWireframe();
	// Without a node the uid stays 0, and without a transform the world matrix keeps its default.
	if (const Node *node = owner->GetNode()) {
		settings.uid = node->GetUid();
		if (const Transform *transform = node->GetTransform())
			settings.world = transform->GetWorld();
	}
	lists.custom[pass].push_back(new TerrainPrimitive(this, settings));
}

TerrainPatch *TerrainRenderable::GetPatch(uint32_t kind) {
	if (kind == 0)
		return &full_patch;
	if (kind == 1)
		return &inner_patch;
	// Strips start at kind 2, six per side: kind 9 becomes 7, which is side 1, level 1.
	// CreatePatch splits the kind the same way and must stay in step.
	kind -= 2;
	return kind < BorderCount * kTerrainStripLevels ? &strips[kind / kTerrainStripLevels][kind % kTerrainStripLevels]
	                                                : nullptr;
}

void TerrainRenderable::CreatePatch(gpu::Renderer &renderer, uint32_t kind) {
	TerrainPatch *patch = GetPatch(kind);
	if (!patch)
		return;
	const TerrainPatchMesh mesh =
	    kind == 0   ? MakeTerrainFullPatch()
	    : kind == 1 ? MakeTerrainInnerPatch()
	                : MakeTerrainBorderStrip((kind - 2) / kTerrainStripLevels, (kind - 2) % kTerrainStripLevels);
	shared_ptr<gpu::Buffer> indices(renderer.NewBuffer());
	shared_ptr<gpu::Buffer> vertices(renderer.NewBuffer());
	if (!renderer.CreateBuffer(indices.get(), mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t),
	                           gpu::Buffer::Index, gpu::Buffer::Static) ||
	    !renderer.CreateBuffer(vertices.get(), mesh.vertices.data(), mesh.vertices.size() * sizeof(uint16_t),
	                           gpu::Buffer::Vertex, gpu::Buffer::Static)) {
		warn("Failed to create terrain patch buffers");
		return;
	}
	// Stored only after both buffers were created, so a failure leaves the patch as it was. A
	// patch not yet filled has an index count of 0, which makes the draw skip it.
	patch->index_buffer = indices;
	patch->vertex_buffer = vertices;
	patch->index_count = uint32_t(mesh.indices.size());
}

} // namespace vx::core
