#pragma once

#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx::core {

class Scene;

// What happened to a scene as a whole, as its scene signal tells its listeners. The event keeps
// its scene alive while a listener looks at it.
class SceneEvent {
public:
	enum Event : uint32_t {
		SceneClearedEvent = 0,
		SceneLoadedEvent = 1,
	};

	SceneEvent();
	SceneEvent(Event event, Scene *scene);
	SceneEvent(const SceneEvent &other);
	SceneEvent &operator=(const SceneEvent &other);
	~SceneEvent();

	Event GetEvent() const { return event; }
	Scene *GetScene() const { return scene.get(); }

	Event event = SceneClearedEvent;
	shared_ptr<Scene> scene;
};

} // namespace vx::core
