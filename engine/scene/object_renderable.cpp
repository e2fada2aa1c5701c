/*
 * Answers the render side from the owning object's state at the time of the call, keeping no box,
 * matrix or geometry of its own. Each method loads the owner pointer and gives up when it is null.
 */
#include "engine/scene/object_renderable.h"

#include "engine/math/frustum_planes.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"

namespace vx::core {

MinMax ObjectRenderable::GetMinMax() const {
	const Object *owner = GetObject();
	return owner ? owner->GetLocalMinMax().Transformed(owner->GetWorld()) : MinMax();
}

// The owner is checked first, because a detached renderable's default box could otherwise pass the
// frustum test.
bool ObjectRenderable::IsVisible(const FrustumPlanes &frustum) const {
	return GetObject() && ClassifyMinMax(frustum, GetMinMax()) != Outside;
}

void ObjectRenderable::GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &,
                                           const Matrix4 &camera_view, render::PrimitiveLists &lists, Context context) {
	const Object *owner = GetObject();
	if (!owner)
		return;
	const Matrix4 world = owner->GetWorld();
	const render::Geometry *chosen = render::Geometry::SelectLod(owner->geometry.get(), world, camera_view, context);
	if (!chosen)
		return;
	// An object that is on no node still draws, tagged with uid 0.
	const Node *node = owner->GetNode();
	chosen->GetRenderPrimitives(world, node ? node->GetUid() : 0, nullptr, lists, context);
}

} // namespace vx::core
