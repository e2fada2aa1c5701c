#include "engine/scene/camera_system.h"
#include "engine/scene/light_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

// Each system is added only when the scene has none of its type, so a second call adds nothing.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *) {
	if (!GetTransformSystem()) {
		shared_ptr<SceneSystem> system(new TransformSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::CameraSystem")) {
		shared_ptr<SceneSystem> system(new CameraSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::LightSystem")) {
		shared_ptr<SceneSystem> system(new LightSystem);
		AddSystem(system.get());
	}
	// The instance system (with the scene and the render system), then the renderable system
	// (with the render system, drawing as a task on the rendering worker), join here in that order.
}

} // namespace vx::core
