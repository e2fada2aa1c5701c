#pragma once

#include "engine/scene/scene_system.h"

namespace vx::core {

// Holds the scene's cameras, so that their setters wait for this system's commit task instead of
// changing a lens while a frame is drawn through it.
class CameraSystem : public SceneSystem {
public:
	CameraSystem();

	const string &GetAspect() const override;
	// Takes a component of aspect "Camera" that no system holds; ignores anything else.
	void AddComponent(Component *component) override;
};

} // namespace vx::core
