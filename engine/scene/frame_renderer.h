#pragma once

#include "engine/foundation/shared_object.h"

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

// Draws a scene's frame through the render system. Plug-ins may provide frame renderers; the host
// keeps them by the name of the plug-in that made them and hands them to scripts.
class IFrameRenderer : public shared_object {
public:
	// Prepares what the renderer needs of the render system; scripts call it before installing a
	// plug-in's renderer. A renderer that needs nothing answers true.
	virtual bool Initialize(render::RenderSystem *) { return true; }
};

} // namespace vx::core
