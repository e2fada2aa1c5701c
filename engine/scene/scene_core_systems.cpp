#include "engine/scene/camera_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

// The light, instance and renderable systems join this list, in that order after the camera
// system, as each of them comes to exist.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *) {
	if (!GetTransformSystem()) {
		shared_ptr<SceneSystem> system(new TransformSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::CameraSystem")) {
		shared_ptr<SceneSystem> system(new CameraSystem);
		AddSystem(system.get());
	}
}

} // namespace vx::core
