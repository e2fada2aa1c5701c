#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/reflection/serialization_context.h"

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

// What a scene document write carries through the generic writer: the render system that render
// resources are written for. The scene's writer refuses any other context.
class SceneSerializationContext : public SerializationContext {
public:
	explicit SceneSerializationContext(render::RenderSystem *render_system);
	~SceneSerializationContext() override;
	SceneSerializationContext(const SceneSerializationContext &) = delete;
	SceneSerializationContext &operator=(const SceneSerializationContext &) = delete;

	// "SceneSerializationContext".
	const string &GetName() const override;

	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }

	shared_ptr<render::RenderSystem> render_system;
};

} // namespace vx::core
