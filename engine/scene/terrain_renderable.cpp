/*
 * Answers bounds and visibility queries for a terrain, placing its local box through the owner's
 * node anew at each call.
 */
#include "engine/scene/terrain_renderable.h"

#include "engine/math/frustum_planes.h"
#include "engine/scene/node.h"
#include "engine/scene/terrain.h"
#include "engine/scene/transform.h"

namespace vx::core {

TerrainRenderable::TerrainRenderable(Terrain *terrain) : terrain(terrain) {}

MinMax TerrainRenderable::GetMinMax() const {
	// Loaded once, so a Detach between the test and the use cannot turn this pointer null.
	const Terrain *owner = GetTerrain();
	if (!owner)
		return MinMax();
	const Node *node = owner->GetNode();
	const Transform *transform = node ? node->GetTransform() : nullptr;
	return transform ? local_box.Transformed(transform->GetWorld()) : local_box;
}

bool TerrainRenderable::IsVisible(const FrustumPlanes &frustum) const {
	// Without the terrain test, the default box of a detached renderable could still count as
	// visible.
	return GetTerrain() && ClassifyMinMax(frustum, GetMinMax()) != Outside;
}

void TerrainRenderable::GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &,
                                            const Matrix4 &, render::PrimitiveLists &, Context) {}

} // namespace vx::core
