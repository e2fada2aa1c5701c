#pragma once

// vx.GetFrameRenderer and vx.GetAvailableFrameRenderers reach the program's plug-in registry
// through this hook, which the program plugs in at start-up: the module does not depend on it.

#include "engine/scene/rendering/frame_renderer.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

namespace vx::binding {

struct FrameRendererSource {
	core::IFrameRenderer *(*find)(const char *plugin_name);
	vector<string> (*names)();
};

// Until a source is set, no frame renderer is available.
void SetFrameRendererSource(FrameRendererSource source);
core::IFrameRenderer *FindFrameRenderer(const char *plugin_name);
vector<string> FrameRendererNames();

} // namespace vx::binding
