#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/critical_section.h"
#include "engine/math/vector3.h"
#include "engine/navigation/navigation_config.h"
#include "engine/scene/scene_system.h"

#include <cstdint>

namespace vx::core {

class Navigation;
class NavigationPath;
class Node;

// The scene system of the "Navigation" aspect: keeps the attached navigation components, answers
// path queries in world space through the geometry that holds the start point, and draws the
// navigation meshes as debug visuals.
class NavigationSystem : public SceneSystem {
public:
	NavigationSystem();
	~NavigationSystem() override;

	const string &GetAspect() const override;
	// Only passes through the lock, so that an update waits for a running query.
	void Update(time dt) override;
	void AddComponent(Component *component) override;
	void RemoveComponent(Component *component) override;
	void DrawDebugVisuals(render::RenderSystem &render_system) override;

	const NavigationConfig &GetConfig() const { return config; }

	// Fills the path between two world-space points through the first navigation geometry (nodes
	// first, in attachment order, then the scene's own) whose box holds the start. False when none
	// does, or when that geometry's search fails (path untouched).
	bool FindPathTo(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer = 0);

	// The owners of the node-level components, and the scene-level components, in attachment order.
	const array_list<Node *> &GetNavigationNodes() const { return navigation_nodes; }
	const array_list<Navigation *> &GetSceneComponents() const { return scene_components; }

private:
	NavigationConfig config;
	array_list<Node *> navigation_nodes;
	array_list<Navigation *> scene_components;
	critical_section lock;
};

} // namespace vx::core
