/*
 * Fills a scene with the core systems it lacks, looking for each type before building one. Those
 * it adds are listed with transforms first and rendering last, and the scene's loops, such as
 * Update and Commit, visit them in that order. AddSystem lists each one and attaches the scene to
 * it.
 */
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/documents/instance_system.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::core {

// Each system is added only when the scene has none of its type, so a second call adds nothing.
void Scene::SetupCoreSystemsAndComponents(render::RenderSystem *render_system) {
	if (!GetTransformSystem()) {
		// The local reference holds the new system until AddSystem has listed it.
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
	if (!GetSystemOfType("vx::core::InstanceSystem")) {
		shared_ptr<SceneSystem> system(new InstanceSystem(this, render_system));
		AddSystem(system.get());
	}
	if (!GetRenderableSystem()) {
		shared_ptr<SceneSystem> system(new RenderableSystem(render_system, true));
		AddSystem(system.get());
	}
}

} // namespace vx::core
