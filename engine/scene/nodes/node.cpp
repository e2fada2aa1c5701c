/*
 * Manages a node's components, its flags and its membership of a scene. Changes made while the
 * node is in a scene go to that scene's commit queue, and otherwise they apply immediately through
 * the same Commit methods. Those methods keep the component list, the cached positions by aspect
 * and the cached transform in step, so the order of their updates matters. Child nodes are not
 * stored here: calls about them go to the group of the node's first Instance component.
 */
#include "engine/scene/nodes/node.h"

#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/deferred_setter.h"
#include "engine/scene/nodes/fixed_block_pool.h"
#include "engine/scene/documents/group.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"

#include <vector>

namespace vx::core {

namespace {

// Made on first use and kept to the end of the process, so that a node released during the
// process's own teardown still finds its pool.
fixed_block_pool &NodePool() {
	static fixed_block_pool *const pool = new fixed_block_pool(sizeof(Node));
	return *pool;
}

// Which cached slot a component of that aspect fills; CachedSlotCount for none.
Node::CachedSlot SlotOfAspect(const string &aspect) {
	// The aspect compared is the one the component itself reports, which can differ from the one
	// registered with the factory.
	if (aspect == "Transform")
		return Node::TransformSlot;
	if (aspect == "Light")
		return Node::LightSlot;
	if (aspect == "Camera")
		return Node::CameraSlot;
	if (aspect == "Object")
		return Node::ObjectSlot;
	return Node::CachedSlotCount;
}

} // namespace

// Because this operator is noexcept, a null result makes the new expression yield null without
// running the constructor. That happens for a size above sizeof(Node), such as that of a larger
// derived class.
void *Node::operator new(size_t size) noexcept { return NodePool().Allocate(size); }
void Node::operator delete(void *memory) { NodePool().Free(memory); }
size_t Node::GetPoolChunkSize() { return NodePool().GetChunkSize(); }

void Node::UpdateCachedTransform() {
	static const Type *const transform_type = GetTypeRegistry().GetType("vx::core::Transform");
	Component *cached = GetCachedComponent(TransformSlot);
	// The aspect alone does not prove the class, so the registered type must match exactly before
	// the cast.
	Transform *now = cached && cached->GetConcreteType() == transform_type ? static_cast<Transform *>(cached) : nullptr;
	if (now == transform)
		return;
	transform = now;
	PlaceChanged();
}

void Node::PlaceChanged() {
	for (Component *component : components)
		component->PlaceChanged();
}

Node::Node(const char *name) : name(name) {}

Node::~Node() {
	// A component can outlive the node through other references, and its link back is a plain
	// pointer that would dangle. Components already bound elsewhere are left alone.
	for (Component *component : components)
		if (component->GetNode() == this)
			component->SetNode(nullptr);
}

template <class V> void Node::Defer(void (Node::*apply)(V), V value) {
	if (Scene *owner = GetScene())
		QueueSetter(owner->GetCommitQueue(), this, apply, value);
	else
		(this->*apply)(value);
}

void Node::SetName(const char *text) { Defer(&Node::CommitSetName, text); }
void Node::SetEnabled(bool enabled) { Defer(&Node::CommitSetEnabled, enabled); }
void Node::SetIsStatic(bool value) { Defer(&Node::CommitSetIsStatic, value); }
void Node::SetDoNotSerialize(bool value) { Defer(&Node::CommitSetDoNotSerialize, value); }
void Node::SetDoNotInstantiate(bool value) { Defer(&Node::CommitSetDoNotInstantiate, value); }
void Node::SetUseForNavigation(bool value) { Defer(&Node::CommitSetUseForNavigation, value); }

void Node::SetFlagBit(Flag flag, bool value) { flags = value ? flags | flag : flags & ~flag; }

void Node::CommitSetName(const char *text) {
	name = text;
	// The event goes out after the name is stored, so a listener reading the node sees the new
	// one. Outside a scene no event is sent.
	if (Scene *owner = GetScene()) {
		NodeEvent event(NodeEvent::NodeSetNameEvent, this);
		owner->GetNodeSignal().Emit(event);
	}
}

void Node::CommitSetEnabled(bool enabled) {
	if (enabled == GetEnabled())
		return;
	SetFlagBit(FlagEnabled, enabled);
	Scene *owner = GetScene();
	if (!owner)
		return;
	for (Component *component : components) {
		if (enabled)
			owner->AttachComponentToSystems(component);
		else
			owner->DetachComponentFromSystems(component);
	}
}

void Node::SetInstantiatedBy(Node *by) {
	instantiated_by_node = by;
	instantiated_by_scene = nullptr;
	// The flag is stored separately from the link, so it still records that the node was
	// instantiated after the link no longer leads anywhere.
	instantiated = by != nullptr;
}

void Node::SetInstantiatedBy(Scene *by) {
	instantiated_by_node = nullptr;
	instantiated_by_scene = by;
	instantiated = by != nullptr;
}

Node *Node::GetInstantiatedByNode() const { return instantiated_by_node.lock().get(); }
Scene *Node::GetInstantiatedByScene() const { return instantiated_by_scene.lock().get(); }

Group *Node::GetInstanceGroup() const {
	// Recognised by its registered class, not by its aspect: another kind may call itself so.
	static const Type *const instance_type = GetTypeRegistry().GetType("vx::core::Instance");
	// With several Instance components, the first in list order supplies the group, even if that
	// group is null.
	for (Component *component : components)
		if (component->GetConcreteType() == instance_type)
			return static_cast<Instance *>(component)->GetGroup();
	return nullptr;
}

Node *Node::AddNode(Node *node) {
	Group *group = GetInstanceGroup();
	return group ? group->AddNode(node) : nullptr;
}

Node *Node::GetNode(uint32_t uid) const {
	Group *group = GetInstanceGroup();
	return group ? group->GetNode(uid) : nullptr;
}

Node *Node::GetNode(const char *text, Node *parent) const {
	Group *group = GetInstanceGroup();
	return group ? group->GetNode(text, parent) : nullptr;
}

uint32_t Node::GetNodes(shared_array_list<Node *> &out) const {
	Group *group = GetInstanceGroup();
	if (!group)
		return 0;
	// The caller may pass the group's own list, in which case there is nothing to copy.
	if (&out != &group->GetNodes())
		out = group->GetNodes();
	return out.size();
}

void Node::RemoveNode(Node *node) {
	if (Group *group = GetInstanceGroup())
		group->RemoveNode(node);
}

Component *Node::AddComponent(Component *component, int position) {
	// A component bound to a scene directly stays there: taking it would leave it in the scene's
	// list with the scene's queue.
	if (!component || component->GetNode() || component->GetScene())
		return component;
	// The link is set before the commit, so a second add in the meantime sees the component as
	// taken and returns early. The return value is the argument in every case and does not tell
	// whether it was added.
	component->SetNode(this);
	Scene *owner = GetScene();
	if (!owner) {
		CommitAddComponent(component, position);
		return component;
	}
	using call_type = basic_member_call<void, shared_ptr<Node>, void (Node::*)(Component *, int),
	                                    type_list<Component *, int>, type_list<shared_ptr<Component>, int>>;
	// The queued call holds references on both node and component, so a newly made component
	// without any other reference survives until the commit. The position is interpreted against
	// the list as it stands then.
	owner->GetCommitQueue().queue(static_cast<stored_call_rval<void> *>(
	    new call_type(shared_ptr<Node>(this), &Node::CommitAddComponent, shared_ptr<Component>(component), position)));
	if (GetEnabled())
		owner->AttachComponentToSystems(component);
	return component;
}

void Node::RemoveComponent(Component *component) {
	if (!component || component->GetNode() != this)
		return;
	Scene *owner = GetScene();
	if (!owner) {
		CommitRemoveComponent(component);
		return;
	}
	QueueSetter(owner->GetCommitQueue(), this, &Node::CommitRemoveComponent, component);
	owner->DetachComponentFromSystems(component);
}

void Node::CommitAddComponent(Component *component, int position) {
	if (!component)
		return;
	const uint32_t count = components.size();
	// With three components, positions -1 and 7 both become 3 and append, while 1 inserts before
	// the second.
	const uint32_t at = position < 0 || uint32_t(position) > count ? count : uint32_t(position);
	components.insert(at, component);
	// Cached positions at or behind the insertion move up by one: a slot of 2 becomes 3 after an
	// insert at 0. This must precede the slot update below, or the new component's own position
	// would be shifted too.
	for (uint8_t &slot : slots)
		if (slot != no_slot && slot >= at)
			slot = slot + 1u < no_slot ? uint8_t(slot + 1) : no_slot;
	UpdateCachedComponentSlot(component, at);
	UpdateCachedTransform();
}

void Node::CommitRemoveComponent(Component *component) {
	if (!component)
		return;
	// The list may hold the last reference, and the component is still used after it would have
	// been dropped.
	shared_ptr<Component> held(component);
	if (component->GetNode() == this)
		component->SetNode(nullptr);
	UpdateCachedComponentSlot(component, no_slot);
	// The cached transform is refreshed while the list is intact, so it no longer points at a
	// removed Transform when the list changes.
	UpdateCachedTransform();
	std::vector<uint32_t> removed;
	// Positions are gathered before the removal because the slot correction needs the old indices,
	// and a component may occur more than once.
	for (uint32_t p = 0; p < components.size(); ++p)
		if (components[p] == component)
			removed.push_back(p);
	if (removed.empty())
		return;
	components.remove(component);
	for (uint8_t &slot : slots) {
		if (slot == no_slot)
			continue;
		// Each slot drops by the number of removed positions in front of it: with 1 and 3 removed,
		// slot 4 becomes 2 and slot 0 stays.
		uint32_t below = 0;
		while (below < removed.size() && removed[below] < slot)
			++below;
		slot = uint8_t(slot - below);
	}
	UpdateCachedTransform();
}

void Node::UpdateCachedComponentSlot(const Component *component, uint32_t position) {
	const CachedSlot slot = SlotOfAspect(component->GetAspect());
	// A position too large for the slot's byte is recorded as no slot.
	if (slot != CachedSlotCount)
		slots[slot] = position < no_slot ? uint8_t(position) : no_slot;
}

uint32_t Node::GetComponents(const char *aspect, shared_array_list<Component *> &out) const {
	for (Component *component : components)
		if (component->GetAspect() == aspect)
			out.push_back(component);
	// Matches are appended without clearing the list, so the count includes whatever it held on
	// entry.
	return out.size();
}

Component *Node::GetComponent(const char *aspect) const {
	for (Component *component : components)
		if (component->GetAspect() == aspect)
			return component;
	return nullptr;
}

bool Node::IsReady() const {
	// A failed component does not hold the node back, and a node without components is ready.
	for (Component *component : components)
		if (component->GetState() == NotReady)
			return false;
	return true;
}

bool Node::ClaimScene(Scene *owner) {
	Scene *expected = nullptr;
	// The exchange succeeds only from null, so of several scenes claiming at once one wins. A
	// repeated claim by the current owner also returns false.
	return scene.compare_exchange_strong(expected, owner, std::memory_order_acq_rel);
}

bool Node::ReleaseScene(Scene *owner) {
	Scene *expected = owner;
	// Only the scene that holds the node can clear the link; for another scene the call changes
	// nothing and returns false.
	return scene.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace vx::core
