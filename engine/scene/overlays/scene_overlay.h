#pragma once

#include "engine/scene/nodes/component.h"

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

// A scene-level component that draws after the scene's renderables, in the scene's own frame and
// on the thread that draws it. The scene calls Draw on each of its enabled overlays in list order.
class SceneOverlay : public Component {
public:
	const string &GetAspect() const override;

	virtual void Draw(render::RenderSystem &render_system) = 0;

protected:
	using Component::Component;
};

} // namespace vx::core
