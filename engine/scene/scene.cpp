#include "engine/scene/scene.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/render_layout_stamp.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

#include <cstring>
#include <unordered_set>

namespace vx::core {

namespace {

// Byte by byte, case included; a shorter name never matches.
bool StartsWith(const string &name, const char *prefix) {
	const size_t length = prefix ? std::strlen(prefix) : 0;
	return length == 0 || (name.size() >= length && std::memcmp(name.text(), prefix, length) == 0);
}

} // namespace

Signal1<Scene *> g_scene_created_signal;
Signal1<Scene *> g_scene_destroyed_signal;
Signal1<Scene *> g_scene_update_signal;

Scene::Scene() { g_scene_created_signal.Emit(this); }

Scene::~Scene() {
	g_scene_destroyed_signal.Emit(this);
	ChangeRenderLayoutStamp();
	// A frame still being drawn calls the scene's handlers: it ends first. The systems may outlive
	// the scene and must not call it afterwards.
	for (uint32_t i = 0; i < systems.size(); ++i) {
		systems[i]->WaitUpdate(true);
		systems[i]->WaitCommit(true);
		if (auto *renderable = dynamic_cast<RenderableSystem *>(systems[i])) {
			renderable->pre_render_signal.DisconnectInstance(this);
			renderable->post_render_signal.DisconnectInstance(this);
		}
		systems[i]->DetachScene(*this);
	}
	// A scene dropped between Update and WaitCommit leaves no lock held.
	while (commit_lock.held_here())
		commit_lock.unlock();
	while (frame_lock.held_here())
		frame_lock.unlock();
	frame_cleared_signal.DisconnectAll();
	frame_complete_signal.DisconnectAll();
	renderables_drawn_signal.DisconnectAll();
	frame_begin_signal.DisconnectAll();
	render_attach_signal.DisconnectAll();
	render_detach_signal.DisconnectAll();

	// Whatever outlives the scene (a node or component kept by a script) must not queue into its
	// queues or name its systems any more. No hook runs and no event is emitted.
	std::unordered_set<const SceneSystem *> own_systems;
	for (uint32_t i = 0; i < systems.size(); ++i)
		own_systems.insert(systems[i]);
	// Each node's Transform first: the components keeping a shortcut to its matrices (lights in
	// the light system) are told while they still name their own systems, and drop it.
	auto forget_systems = [&](Node *node) {
		Component *transform = node->GetTransform();
		if (transform && own_systems.count(transform->GetSceneSystem()))
			transform->SetSceneSystem(nullptr);
		for (Component *component : node->GetComponents())
			if (own_systems.count(component->GetSceneSystem()))
				component->SetSceneSystem(nullptr);
	};
	{
		std::lock_guard<std::mutex> guard(bound_lock);
		for (Node *node : bound_nodes) {
			node->ReleaseScene(this);
			forget_systems(node);
		}
		for (Component *component : bound_components) {
			if (own_systems.count(component->GetSceneSystem()))
				component->SetSceneSystem(nullptr);
			if (component->GetScene() == this)
				component->SetScene(nullptr);
		}
		bound_nodes.clear();
		bound_components.clear();
	}
	for (Node *node : nodes)
		forget_systems(node);

	current_camera.reset();
	components.clear(true);
	nodes.clear();
	nodes_by_uid.clear();
	systems.clear(true);
	node_signal.DisconnectAll();
	scene_signal.DisconnectAll();
	save_signal.DisconnectAll();
	load_signal.DisconnectAll();
	// The calls still queued are released unrun with the queue.
}

SceneSystem *Scene::AddSystem(SceneSystem *system) {
	if (!system)
		return nullptr;
	systems.push_back(system);
	if (system->GetAspect() == "Renderable")
		if (auto *renderable = dynamic_cast<RenderableSystem *>(system)) {
			renderable->pre_render_signal.Connect(this, &Scene::AttachToRenderSystem);
			renderable->post_render_signal.Connect(this, &Scene::DetachFromRenderSystem);
		}
	system->AttachScene(*this);
	return system;
}

SceneSystem *Scene::GetSystem(const char *aspect) const {
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (systems[i]->GetAspect() == aspect)
			return systems[i];
	return nullptr;
}

SceneSystem *Scene::GetSystemOfType(const char *type_name) const {
	const Type *wanted = GetTypeRegistry().FindType(type_name);
	if (!wanted)
		return nullptr;
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (systems[i]->GetType() == wanted)
			return systems[i];
	return nullptr;
}

TransformSystem *Scene::GetTransformSystem() const {
	return dynamic_cast<TransformSystem *>(GetSystemOfType("vx::core::TransformSystem"));
}
SceneSystem *Scene::GetRenderableSystem() const { return GetSystemOfType("vx::core::RenderableSystem"); }
SceneSystem *Scene::GetPhysicSystem() const { return GetSystemOfType("vx::core::IPhysicSystem"); }
Node *Scene::GetNode(uint32_t uid) const {
	auto found = nodes_by_uid.find(uid);
	if (found != nodes_by_uid.end() && found->second->GetUid() == uid)
		return found->second;
	// A uid written by hand since the commit is not in the index: the list still has the answer.
	for (Node *node : nodes)
		if (node->GetUid() == uid)
			return node;
	return nullptr;
}

namespace {

// Whether the node's Transform has that live parent; a null parent asks for a root.
bool IsChildOf(const Node *node, const Node *parent) {
	const Transform *t = node->GetTransform();
	return t && t->GetParent() == parent;
}

} // namespace

Node *Scene::GetNode(const char *path, Node *parent) const {
	if (!path || !*path)
		return nullptr;
	Node *found = nullptr;
	Node *above = parent;
	bool first = true;
	for (const char *element = path;; first = false) {
		const char *end = std::strchr(element, '/');
		const size_t length = end ? size_t(end - element) : std::strlen(element);
		found = nullptr;
		if (length > 0)
			for (Node *node : nodes) {
				const bool considered = (first && !parent) || IsChildOf(node, above);
				if (considered && node->GetName().size() == length &&
				    std::memcmp(node->GetName().text(), element, length) == 0) {
					found = node;
					break;
				}
			}
		if (!found || !end)
			break;
		above = found;
		element = end + 1;
	}
	if (!found)
		warn(format("No node '%1' in scene").arg(path).c_str());
	return found;
}

uint32_t Scene::GetNodeChildren(Node *parent, shared_array_list<Node *> &out) const {
	for (Node *node : nodes)
		if (IsChildOf(node, parent))
			out.push_back(node);
	return out.size();
}

uint32_t Scene::GetNodes(const char *name, shared_array_list<Node *> &out) const {
	for (Node *node : nodes)
		if (StartsWith(node->GetName(), name))
			out.push_back(node);
	return out.size();
}

uint32_t Scene::GetNodesWithAspect(const char *aspect, shared_array_list<Node *> &out) const {
	out.clear();
	for (Node *node : nodes)
		if (node->GetComponent(aspect))
			out.push_back(node);
	return out.size();
}

uint32_t Scene::GetComponents(const char *aspect, shared_array_list<Component *> &out) const {
	for (Component *component : components)
		if (component->GetAspect() == aspect)
			out.push_back(component);
	return out.size();
}

Component *Scene::GetComponent(const char *aspect) const {
	for (Component *component : components)
		if (component->GetAspect() == aspect)
			return component;
	return nullptr;
}

bool Scene::IsReady() const {
	if (loading.load())
		return false;
	for (Component *component : components)
		if (component->GetState() == NotReady)
			return false;
	for (Node *node : nodes)
		if (!node->IsReady())
			return false;
	return true;
}

} // namespace vx::core
