/*
 * Answers the render side's questions about one object from copied pointers, without walking
 * object, node and transform each time. Refresh fills the copies, and the bounds, visibility and
 * draw paths all place the object through GetWorld. Each of those paths asks for the owner first,
 * since Detach leaves the copies as they were.
 */
#include "engine/scene/rendering/object_renderable.h"

#include "engine/math/frustum_planes.h"
#include "engine/scene/nodes/fixed_block_pool.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::core {

namespace {

// Made on first use and kept to the end of the process, so that a renderable released during the
// process's own teardown still finds its pool.
fixed_block_pool &RenderablePool() {
	static fixed_block_pool *const pool = new fixed_block_pool(sizeof(ObjectRenderable));
	return *pool;
}

} // namespace

void *ObjectRenderable::operator new(size_t size) noexcept { return RenderablePool().Allocate(size); }
void ObjectRenderable::operator delete(void *memory) { RenderablePool().Free(memory); }

void ObjectRenderable::Refresh() {
	const Object *owner = GetObject();
	node = owner ? owner->GetNode() : nullptr;
	const Transform *transform = node ? node->GetTransform() : nullptr;
	system = transform ? transform->GetTransformSystem() : nullptr;
	slot = transform ? transform->GetSlot() : 0;
	geometry = owner ? owner->geometry.get() : nullptr;
	skinned = owner && owner->HasSkeleton();
}

Matrix4 ObjectRenderable::GetWorld() const {
	// This path does not look at the owner, so the callers here check GetObject before asking for
	// the matrix.
	if (system)
		return system->GetWorldAt(slot);
	const Object *owner = GetObject();
	return owner ? owner->GetWorld() : Matrix4::Identity;
}

MinMax ObjectRenderable::GetMinMax() const {
	const Object *owner = GetObject();
	if (!owner)
		return MinMax();
	const Matrix4 world = GetWorld();
	// The zero box under the world matrix shrinks to the node's position, so an object without a
	// geometry still has a place.
	if (!geometry)
		return MinMax().Transformed(world);
	return (skinned ? owner->GetSkeletonMinMax() : geometry->GetMinMax()).Transformed(world);
}

bool ObjectRenderable::IsVisible(const FrustumPlanes &frustum) const {
	// The owner is tested first because a detached renderable's zero box could still lie inside
	// the frustum.
	return GetObject() && ClassifyMinMax(frustum, GetMinMax()) != Outside;
}

void ObjectRenderable::GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &,
                                           const Matrix4 &camera_view, render::PrimitiveLists &lists, Context context) {
	if (!GetObject())
		return;
	const Matrix4 world = GetWorld();
	const render::Geometry *chosen = render::Geometry::SelectLod(geometry, world, camera_view, context);
	if (!chosen)
		return;
	chosen->GetRenderPrimitives(world, node ? node->GetUid() : 0, nullptr, lists, context);
}

} // namespace vx::core
