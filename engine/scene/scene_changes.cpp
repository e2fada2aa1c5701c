// The scene's structural changes: queued from any thread, applied by the commit.
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

#include <vector>

namespace vx::core {

// Wraps a commit body and its single argument in a call bound to this scene, which Commit later
// runs from commit_queue. Bodies with no argument or two are queued by hand in Clear and
// AddComponent.
template <class A> void Scene::QueueCommit(void (Scene::*commit)(A), A argument) {
	// The stored call keeps its argument alive until it has run or is released.
	commit_queue.queue(static_cast<stored_call_rval<void> *>(new member_call1<void, Scene, A>(this, commit, argument)));
}

// The claim is made at the call, while the node list changes only once CommitAddNode runs. A node
// whose claim fails is neither recorded nor queued.
void Scene::AddNode(Node *node) {
	if (!node || !node->ClaimScene(this))
		return;
	{
		// Recorded before the commit, so that a scene destroyed with the addition still queued can
		// release the node too.
		std::lock_guard<std::mutex> guard(bound_lock);
		bound_nodes.insert(node);
	}
	QueueCommit(&Scene::CommitAddNode, node);
}

// Ownership ends at once, but the node stays listed and its components stay in the systems until
// the commit. It may be claimed again in between, which CommitRemoveNode has to allow for.
void Scene::RemoveNode(Node *node) {
	if (!node || !node->ReleaseScene(this))
		return;
	{
		std::lock_guard<std::mutex> guard(bound_lock);
		bound_nodes.erase(node);
	}
	QueueCommit(&Scene::CommitRemoveNode, node);
}

// Answers the component even when it already has a scene or node and nothing is queued, so the
// result does not tell whether it was added.
Component *Scene::AddComponent(Component *component, int index) {
	if (!component || component->GetScene() || component->GetNode())
		return component;
	component->SetScene(this);
	{
		std::lock_guard<std::mutex> guard(bound_lock);
		bound_components.insert(component);
	}
	using call_type = member_call2<void, Scene, Component *, int>;
	commit_queue.queue(
	    static_cast<stored_call_rval<void> *>(new call_type(this, &Scene::CommitAddComponent, component, index)));
	AttachComponentToSystems(component);
	return component;
}

// Unlike a node's, the scene link stays until CommitRemoveComponent, so AddComponent refuses the
// component until then.
void Scene::RemoveComponent(Component *component) {
	if (!component || component->GetScene() != this)
		return;
	DetachComponentFromSystems(component);
	QueueCommit(&Scene::CommitRemoveComponent, component);
}

// Null is queued like any node and leaves the scene without a camera.
void Scene::SetCurrentCamera(Node *node) { QueueCommit(&Scene::CommitSetCurrentCamera, node); }

void Scene::Clear() {
	commit_queue.queue(static_cast<stored_call_rval<void> *>(new member_call0<void, Scene>(this, &Scene::CommitClear)));
}

void Scene::AttachComponentToSystems(Component *component) {
	if (component)
		QueueCommit(&Scene::CommitAttachComponent, component);
}

void Scene::DetachComponentFromSystems(Component *component) {
	if (component)
		QueueCommit(&Scene::CommitDetachComponent, component);
}

// Gives the node its uid and its index entry. With next_uid at 5, a node asking for 9 keeps it and
// next_uid becomes 10; a following node with uid 0 then gets 11.
void Scene::SettleUid(Node *node) {
	uint32_t uid = node->GetUid();
	if (uid == 0) {
		uid = ++next_uid;
	} else {
		auto taken = nodes_by_uid.find(uid);
		// An index entry counts as taken only while its node still carries that uid. An entry left
		// behind by a uid changed by hand is simply overwritten below.
		if (taken != nodes_by_uid.end() && taken->second != node && taken->second->GetUid() == uid) {
			warn(format("Suggested uid for node %1 collision detected").arg(node->GetName()).c_str());
			uid = ++next_uid;
		}
		if (uid >= next_uid)
			next_uid = uid + 1;
	}
	node->SetUid(uid);
	nodes_by_uid[uid] = node;
}

// A node queued twice is listed once. Its event goes out when it has its uid and is listed, but
// before the systems are offered its components; a disabled node is announced and not offered.
void Scene::CommitAddNode(Node *node) {
	if (!node || nodes.contains(node))
		return;
	SettleUid(node);
	nodes.push_back(node);
	NodeEvent event(NodeEvent::NodeAddedEvent, node);
	node_signal.Emit(event);
	if (!node->GetEnabled())
		return;
	for (Component *component : node->GetComponents())
		if (component->GetEnabled())
			for (uint32_t i = 0; i < systems.size(); ++i)
				systems[i]->AddComponent(component);
}

void Scene::CommitRemoveNode(Node *node) {
	// Only a listed node is taken out: a removal queued twice, or one that Clear ran first,
	// changes nothing more.
	if (!node || !nodes.contains(node))
		return;
	// Keeps the node usable after it leaves the list, since its uid is still reset at the end.
	shared_ptr<Node> held(node);
	// A node that belongs to a scene again by now (added back here or elsewhere) keeps its
	// components and its uid: they are its new scene's business.
	const bool taken_again = node->GetScene() != nullptr;
	// Copied first, because taking components off the node may change the list being walked. The
	// references also keep them alive for the offer to a new scene below.
	std::vector<shared_ptr<Component>> held_components;
	held_components.reserve(node->GetComponents().size());
	for (Component *component : node->GetComponents())
		held_components.emplace_back(component);
	for (const shared_ptr<Component> &component : held_components) {
		for (uint32_t i = 0; i < systems.size(); ++i)
			systems[i]->RemoveComponent(component);
		if (!taken_again)
			node->CommitRemoveComponent(component);
	}
	// Its new scene's systems may have refused components that ours still held: offer them again.
	Scene *now = node->GetScene();
	// A node added back to this same scene needs no offer: its own CommitAddNode is queued behind
	// this removal.
	if (taken_again && now != this && node->GetEnabled())
		for (const shared_ptr<Component> &component : held_components)
			now->AttachComponentToSystems(component);
	// Listeners run while the node is still listed and still has its uid.
	NodeEvent event(NodeEvent::NodeRemovedEvent, node);
	node_signal.Emit(event);
	auto indexed = nodes_by_uid.find(node->GetUid());
	// Another node may own the entry by now, so it is erased only when it names this one. This
	// must precede the reset to 0, as the lookup needs the old uid.
	if (indexed != nodes_by_uid.end() && indexed->second == node)
		nodes_by_uid.erase(indexed);
	nodes.remove(node);
	if (!taken_again)
		node->SetUid(0);
}

void Scene::CommitAddComponent(Component *component, int index) {
	if (!component)
		return;
	const uint32_t count = components.size();
	// With three components listed, index 1 inserts before the second, while -1 and 7 both give
	// position 3, the end.
	components.insert(index < 0 || uint32_t(index) > count ? count : uint32_t(index), component);
}

// Enabled is judged when the call runs, not when it was queued. Detaching has no such test, so a
// component disabled meanwhile is still taken out of the systems.
void Scene::CommitAttachComponent(Component *component) {
	if (!component || !component->GetEnabled())
		return;
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->AddComponent(component);
}

void Scene::CommitDetachComponent(Component *component) {
	if (!component)
		return;
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->RemoveComponent(component);
}

void Scene::UnbindComponent(Component *component) {
	if (component->GetScene() == this)
		component->SetScene(nullptr);
	std::lock_guard<std::mutex> guard(bound_lock);
	bound_components.erase(component);
}

// The systems have let go by now, through the detach that RemoveComponent queued ahead of this
// call.
void Scene::CommitRemoveComponent(Component *component) {
	if (!component)
		return;
	shared_ptr<Component> held(component);
	UnbindComponent(component);
	components.remove(component);
}

// The event follows the assignment, so listeners already see the new camera. It is emitted for
// null as well.
void Scene::CommitSetCurrentCamera(Node *node) {
	current_camera = node;
	NodeEvent event(NodeEvent::NodeSetAsCurrentCameraEvent, node);
	node_signal.Emit(event);
}

// The ownership half of RemoveNode without the queued call, for CommitClear, which takes the node
// out itself.
void Scene::UnbindNode(Node *node) {
	if (!node->ReleaseScene(this))
		return;
	std::lock_guard<std::mutex> guard(bound_lock);
	bound_nodes.erase(node);
}

// The systems drop every listed component first, then the scene's own components are unbound, then
// each node leaves through CommitRemoveNode with its event. The systems stay in the scene, and
// changes queued after the clear still apply.
void Scene::CommitClear() {
	current_camera.reset();
	for (Component *component : components)
		for (uint32_t i = 0; i < systems.size(); ++i)
			systems[i]->RemoveComponent(component);
	for (Node *node : nodes)
		for (Component *component : node->GetComponents())
			for (uint32_t i = 0; i < systems.size(); ++i)
				systems[i]->RemoveComponent(component);
	std::vector<shared_ptr<Component>> held_components;
	held_components.reserve(components.size());
	for (Component *component : components)
		held_components.emplace_back(component);
	for (const shared_ptr<Component> &component : held_components)
		UnbindComponent(component);
	components.clear();
	// Walks a snapshot, because CommitRemoveNode takes each node out of the list.
	for (const shared_ptr<Node> &node : nodes.snapshot()) {
		UnbindNode(node);
		CommitRemoveNode(node);
	}
	nodes_by_uid.clear();
	// Numbering restarts, so the next node with uid 0 gets 1.
	next_uid = 0;
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->OnSceneCleared(*this);
	// The event holds a reference: a scene nobody holds any more must not be deleted by it.
	if (get_refcount() > 0) {
		SceneEvent event(SceneEvent::SceneClearedEvent, this);
		scene_signal.Emit(event);
	}
}

} // namespace vx::core
