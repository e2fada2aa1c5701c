// The Lua class SceneOverlay: the base of the scene overlays, with no member of its own.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_overlay_types.h"

namespace vx::binding {
namespace {

using SceneOverlayClass = Class<core::SceneOverlay>;

} // namespace

ClassRecord &scene_overlay_class = SceneOverlayClass::record;

} // namespace vx::binding
