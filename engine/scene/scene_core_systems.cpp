#include "engine/scene/camera_system.h"
#include "engine/scene/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

// The light and instance systems join this list, in that order between the camera system and the
// renderable system, as each of them comes to exist.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *render_system) {
	if (!GetTransformSystem()) {
		shared_ptr<SceneSystem> system(new TransformSystem);
		AddSystem(system.get());
	}
	if (!GetSystemOfType("vx::core::CameraSystem")) {
		shared_ptr<SceneSystem> system(new CameraSystem);
		AddSystem(system.get());
	}
	// The light system, then the instance system.
	if (!GetRenderableSystem()) {
		shared_ptr<SceneSystem> system(new RenderableSystem(render_system, true));
		AddSystem(system.get());
	}
}

} // namespace vx::core
