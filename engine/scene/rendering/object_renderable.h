#pragma once

#include "engine/render_system/render_pass.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx::render {
class Geometry;
}

namespace vx::core {

class Node;
class Object;
class TransformSystem;

// What the render side draws of an object: its node's world bounds and the draw records of the
// level of detail its geometry chooses, tagged with the node's uid for picking. Made and owned by
// its object; a renderable that outlives its object answers a zero box and draws nothing.
//
// The render side asks every object every frame, so the renderable keeps beside it copies of what
// the answers come from (the node, where the node's world matrix lies in its transform system, the
// geometry and whether a skeleton places the bounds); the object refreshes them wherever they change.
class ObjectRenderable : public render::IRenderable {
public:
	explicit ObjectRenderable(Object *object) : object(object) {}

	// From the renderable pool, side by side as the objects are made, so that a pass over many
	// objects reads one compact run of them.
	static void *operator new(size_t size) noexcept;
	static void operator delete(void *memory);

	MinMax GetMinMax() const override;
	// Inside or clipped.
	bool IsVisible(const FrustumPlanes &frustum) const override;
	// Only the camera's view, the lists and the context matter to an object.
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                         render::PrimitiveLists &lists, Context context) override;

	Object *GetObject() const { return object.load(std::memory_order_acquire); }
	// For the object's end.
	void Detach() { object.store(nullptr, std::memory_order_release); }

	// The object's world matrix, as Object::GetWorld answers it.
	Matrix4 GetWorld() const;
	// Takes the copies again from the object: called by the object when its node, the node's
	// Transform, that Transform's place in a transform system, its geometry or its skeleton may
	// have changed.
	void Refresh();

private:
	std::atomic<Object *> object;
	const Node *node = nullptr;
	// Null when no system holds the node's Transform: the object then answers its world matrix.
	const TransformSystem *system = nullptr;
	render::Geometry *geometry = nullptr;
	uint32_t slot = 0;
	bool skinned = false;
};

} // namespace vx::core
