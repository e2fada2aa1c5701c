/*
 * Answers one shared aspect string for overlays that do not override it.
 */
#include "engine/scene/overlays/scene_overlay.h"

namespace vx::core {

namespace {
const string overlay_aspect("SceneOverlay");
}

const string &SceneOverlay::GetAspect() const { return overlay_aspect; }

} // namespace vx::core
