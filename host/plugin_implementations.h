#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/scene/rendering/frame_renderer.h"

namespace vx {
class Plugin;
}

// Where the objects of registered plug-ins reach the engine, by the plug-in's interface name:
// audio codecs join the audio codec registry, picture codecs the picture codec registry (unless a
// codec of that name is there), frame renderers the frame-renderer repository, and the first
// physics plug-in becomes the physics factory.
namespace vx::core {

// Always true: a plug-in of another interface stays registered without an object.
bool RegisterPluginImplementation(Plugin &plugin);
// Takes the plug-in's object out of the engine list that holds it; an owned object is deleted
// (released for shared objects) while the plug-in's code is still loaded.
void DropPluginImplementation(Plugin &plugin);

// The frame renderer of the plug-in of that name, or null.
IFrameRenderer *GetFrameRenderer(const char *plugin_name);
// The names of the plug-ins that provided frame renderers, in registration order.
vector<string> GetAvailableFrameRenderers();

} // namespace vx::core
