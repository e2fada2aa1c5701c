#include "engine/navigation/navigation_system.h"

#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_node.h"
#include "engine/scene/nodes/node.h"

#include <mutex>

namespace vx::core {

namespace {

const string navigation_aspect("Navigation");

// How far above or below its box a start point may lie and still count as inside: the height of
// the box the search looks for the nearest polygon in. Flat ground has a box of zero height.
constexpr float start_height_margin = 4;

bool HoldsStart(const MinMax &box, const Vector3 &p) {
	return p.x >= box.mn.x && p.x <= box.mx.x && p.z >= box.mn.z && p.z <= box.mx.z &&
	       p.y >= box.mn.y - start_height_margin && p.y <= box.mx.y + start_height_margin;
}

enum Answer { NotHere, Failed, Found };

// The search of one component, when its geometry's box holds the start. A node's component works
// in the node's space (world set); a scene-level one takes the positions as they are.
Answer SearchIn(const Navigation *navigation, const Matrix4 *world, const Vector3 &from, const Vector3 &to,
                NavigationPath &path, uint32_t layer) {
	shared_ptr<NavigationGeometry> geometry = navigation ? navigation->GetGeometry() : nullptr;
	if (!geometry)
		return NotHere;
	Vector3 local_from = from, local_to = to;
	if (world) {
		const Matrix4 inverse = world->InversedFast();
		local_from = from * inverse;
		local_to = to * inverse;
	}
	if (!HoldsStart(geometry->GetMinMax(), local_from))
		return NotHere;
	if (!geometry->FindPath(local_from, local_to, path, layer))
		return Failed;
	if (world)
		world->Transform(path.GetPoints().data(), path.GetPoints().data(), path.GetPointCount());
	return Found;
}

// Removes every entry equal to value, keeping the others in order.
template <class T> void EraseAll(array_list<T> &list, T value) {
	for (uint32_t i = list.size(); i-- > 0;)
		if (list[i] == value)
			list.erase(i);
}

} // namespace

NavigationSystem::NavigationSystem() : SceneSystem("vx::core::NavigationSystem") {}

NavigationSystem::~NavigationSystem() {
	navigation_nodes.clear(true);
	scene_components.clear(true);
	config.clear(true);
}

const string &NavigationSystem::GetAspect() const { return navigation_aspect; }

void NavigationSystem::Update(time) { std::lock_guard<critical_section> guard(lock); }

void NavigationSystem::AddComponent(Component *component) {
	if (!component || component->GetSceneSystem() || component->GetAspect() != navigation_aspect)
		return;
	auto *navigation = dynamic_cast<Navigation *>(component);
	{
		// Queries may run on other threads while the scene commits.
		std::lock_guard<critical_section> guard(lock);
		if (Node *node = component->GetNode())
			navigation_nodes.push_back(node);
		else if (navigation)
			scene_components.push_back(navigation);
	}
	SceneSystem::AddComponent(component);
}

void NavigationSystem::RemoveComponent(Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	{
		std::lock_guard<critical_section> guard(lock);
		if (Node *node = component->GetNode())
			EraseAll(navigation_nodes, node);
		else if (auto *navigation = dynamic_cast<Navigation *>(component))
			EraseAll(scene_components, navigation);
	}
	SceneSystem::RemoveComponent(component);
}

bool NavigationSystem::FindPathTo(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer) {
	std::lock_guard<critical_section> guard(lock);
	for (Node *node : navigation_nodes) {
		const Matrix4 world = NavigationNodeWorld(*node);
		Answer answer = SearchIn(NavigationOfNode(*node), &world, from, to, path, layer);
		if (answer != NotHere)
			return answer == Found;
	}
	for (Navigation *navigation : scene_components) {
		Answer answer = SearchIn(navigation, nullptr, from, to, path, layer);
		if (answer != NotHere)
			return answer == Found;
	}
	return false;
}

} // namespace vx::core
