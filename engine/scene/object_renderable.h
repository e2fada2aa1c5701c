#pragma once

#include "engine/render_system/render_pass.h"

#include <atomic>

namespace vx::core {

class Object;

// What the render side draws of an object: its node's world bounds and the draw records of the
// level of detail its geometry chooses, tagged with the node's uid for picking. Made and owned by
// its object; a renderable that outlives its object answers a zero box and draws nothing.
class ObjectRenderable : public render::IRenderable {
public:
	explicit ObjectRenderable(Object *object) : object(object) {}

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

private:
	std::atomic<Object *> object;
};

} // namespace vx::core
