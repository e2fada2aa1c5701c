#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/scene/scene_system.h"

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Instance;
class Scene;

// Reads the scene document of every Instance it takes into its scene, inside the commit that
// attaches the Instance, and removes the nodes it made when it lets the Instance go. The read
// goes through the serializer installed on the scene's registered type, with a context that
// marks it as an instantiation.
class InstanceSystem : public SceneSystem {
public:
	InstanceSystem(Scene *scene, render::RenderSystem *render_system);
	~InstanceSystem() override;

	const string &GetAspect() const override;
	// Takes an Instance that no system holds: instantiates it, then holds it whether or not the
	// document could be read. Anything else is ignored.
	void AddComponent(Component *component) override;
	// Lets an Instance it holds go, after its nodes have been queued for removal.
	void RemoveComponent(Component *component) override;

	Scene *GetScene() const;
	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }

private:
	void Instantiate(Instance &instance);
	void Uninstantiate(Instance &instance);

	// Weak, since a system kept by a script may outlive its scene.
	weak_ptr<Scene> scene;
	shared_ptr<render::RenderSystem> render_system;
};

} // namespace vx::core
