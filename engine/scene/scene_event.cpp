/*
 * Defines the event's special members where Scene is a complete type, so its shared pointer can
 * retain and release it.
 */
#include "engine/scene/scene_event.h"

#include "engine/scene/scene.h"

namespace vx::core {

SceneEvent::SceneEvent() = default;
SceneEvent::SceneEvent(Event event, Scene *scene) : event(event), scene(scene) {}
SceneEvent::SceneEvent(const SceneEvent &other) = default;
SceneEvent &SceneEvent::operator=(const SceneEvent &other) = default;
SceneEvent::~SceneEvent() = default;

} // namespace vx::core
