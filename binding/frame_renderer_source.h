#pragma once

// vx.GetFrameRenderer and vx.GetAvailableFrameRenderers reach the program's plug-in registry
// through this hook, which the program plugs in at start-up: the module does not depend on it.
// The renderers cross as shared objects, since the scene's interfaces lie above the binding.

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

namespace vx::binding {

struct FrameRendererSource {
	shared_object *(*find)(const char *plugin_name);
	vector<string> (*names)();
};

// Until a source is set, no frame renderer is available.
void SetFrameRendererSource(FrameRendererSource source);
shared_object *FindFrameRenderer(const char *plugin_name);
vector<string> FrameRendererNames();

} // namespace vx::binding
