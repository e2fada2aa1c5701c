// The Lua class SceneEvent: what happened to a scene as a whole, as its scene signal tells it. The
// event holds a reference on its scene.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::SceneEvent;

using SceneEventClass = Class<SceneEvent,
                              Constructor<SceneEvent::Event, core::Scene *>,
                              Method<"GetEvent", &SceneEvent::GetEvent>,
                              Method<"GetScene", &SceneEvent::GetScene>>;

} // namespace

ClassRecord &scene_event_class = SceneEventClass::record;

} // namespace vx::binding
