#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"

namespace vx::render {
class IRenderable;
class LightSystem;
class RenderSystem;
} // namespace vx::render

namespace vx::core {

class Node;

// Draws a scene's frame through the render system. Plug-ins may provide frame renderers; the host
// keeps them by the name of the plug-in that made them and hands them to scripts.
class IFrameRenderer : public shared_object {
public:
	// Prepares what the renderer needs of the render system; scripts call it before installing a
	// plug-in's renderer. A renderer that needs nothing answers true.
	virtual bool Initialize(render::RenderSystem *) { return true; }
	// On the rendering worker: one frame of the renderables seen from the camera node, which has a
	// Camera and a Transform. The lights may be null. The caller ends the frame with the
	// renderer's DrawFrame.
	virtual void RenderFrame(render::RenderSystem &render_system, render::LightSystem *lights, Node *camera,
	                         const shared_array_list<render::IRenderable *> &renderables) = 0;
};

} // namespace vx::core
