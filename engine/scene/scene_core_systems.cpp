#include "engine/scene/camera_system.h"
#include "engine/scene/instance_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

// The light and renderable systems join this list, the light system before the instance system
// and the renderable system after it, as each of them comes to exist.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *render_system) {
	if (!GetTransformSystem()) {
		shared_ptr<SceneSystem> system(new TransformSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::CameraSystem")) {
		shared_ptr<SceneSystem> system(new CameraSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::InstanceSystem")) {
		shared_ptr<SceneSystem> system(new InstanceSystem(this, render_system));
		AddSystem(system.get());
	}
}

} // namespace vx::core
