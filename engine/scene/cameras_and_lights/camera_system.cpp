/*
 * Admits cameras to the scene system, filtering by aspect name before the base class takes them.
 */
#include "engine/scene/cameras_and_lights/camera_system.h"

#include "engine/scene/nodes/component.h"

namespace vx::core {

namespace {

const string camera_system_aspect("Camera");

} // namespace

CameraSystem::CameraSystem() : SceneSystem("vx::core::CameraSystem") {}

const string &CameraSystem::GetAspect() const { return camera_system_aspect; }

void CameraSystem::AddComponent(Component *component) {
	// The null test comes first because the other two call into the component.
	if (component && !component->GetSceneSystem() && component->GetAspect() == "Camera")
		SceneSystem::AddComponent(component);
}

} // namespace vx::core
