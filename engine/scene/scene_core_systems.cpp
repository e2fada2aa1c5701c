#include "engine/scene/scene.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

// The camera, light, instance and renderable systems join this list, in that order after the
// transform system, as each of them comes to exist.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *) {
	if (!GetTransformSystem()) {
		shared_ptr<SceneSystem> system(new TransformSystem);
		AddSystem(system.get());
	}
}

} // namespace vx::core
