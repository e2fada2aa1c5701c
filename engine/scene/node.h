#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx::core {

class Component;
class Scene;
class Transform;

// An element of a scene: a name, a uid, an ordered list of components and five flags. It belongs
// to at most one scene; while it does, its setters and component changes wait in the scene's
// deferred-call queue and apply at the scene's next commit. Nodes live in a pool of their own.
class Node : public shared_object {
public:
	enum Flag : uint8_t {
		FlagEnabled = 1,
		FlagStatic = 2,
		FlagDoNotSerialize = 4,
		FlagDoNotInstantiate = 8,
		FlagUseForNavigation = 16,
	};
	// The components reached without a search, by their aspect.
	enum CachedSlot : uint8_t { TransformSlot, CameraSlot, ObjectSlot, LightSlot, CachedSlotCount };
	static constexpr uint8_t no_slot = 255;

	explicit Node(const char *name = nullptr);
	~Node() override;
	Node(const Node &) = delete;
	Node &operator=(const Node &) = delete;

	// From the node pool; a request larger than a node answers null and constructs nothing.
	static void *operator new(size_t size) noexcept;
	static void operator delete(void *memory);

	const string &GetName() const { return name; }
	void SetName(const char *text);
	uint32_t GetUid() const { return uid; }
	// Always at once: the scene settles uids when it commits.
	void SetUid(uint32_t value) { uid = value; }
	Scene *GetScene() const { return scene.load(std::memory_order_acquire); }

	bool GetEnabled() const { return (flags & FlagEnabled) != 0; }
	void SetEnabled(bool enabled);
	bool GetIsStatic() const { return (flags & FlagStatic) != 0; }
	void SetIsStatic(bool value);
	bool GetDoNotSerialize() const { return (flags & FlagDoNotSerialize) != 0; }
	void SetDoNotSerialize(bool value);
	bool GetDoNotInstantiate() const { return (flags & FlagDoNotInstantiate) != 0; }
	void SetDoNotInstantiate(bool value);
	bool GetUseForNavigation() const { return (flags & FlagUseForNavigation) != 0; }
	void SetUseForNavigation(bool value);

	// Each form clears the other link.
	void SetInstantiatedBy(Node *by);
	void SetInstantiatedBy(Scene *by);
	Node *GetInstantiatedByNode() const { return instantiated_by_node.get(); }
	Scene *GetInstantiatedByScene() const { return instantiated_by_scene.get(); }
	bool IsInstantiated() const { return instantiated_by_node || instantiated_by_scene; }

	// Binds the component at once; the insertion applies at once outside a scene, at the scene's
	// next commit inside one. position -1 appends; a position past the list appends too.
	Component *AddComponent(Component *component, int position = -1);
	void RemoveComponent(Component *component);
	const shared_array_list<Component *> &GetComponents() const { return components; }
	// Appends the components of that aspect; answers the out list's new size.
	uint32_t GetComponents(const char *aspect, shared_array_list<Component *> &out) const;
	Component *GetComponent(const char *aspect) const;
	bool HasAspect(const char *aspect) const { return GetComponent(aspect) != nullptr; }
	// The component last added with the slot's aspect, or null; no search.
	Component *GetCachedComponent(CachedSlot slot) const {
		return slots[slot] == no_slot ? nullptr : components[slots[slot]];
	}
	uint8_t GetCachedPosition(CachedSlot slot) const { return slots[slot]; }
	// The cached Transform, or null; a component of aspect "Transform" of another class does not
	// count. Kept beside the slots, since every drawn or culled node asks for it.
	Transform *GetTransform() const { return transform; }

	// The nodes of the group of this node's Instance component. There is no Instance yet: a node
	// has no children, adds none and finds none.
	Node *AddNode(Node *) { return nullptr; }
	Node *GetNode(uint32_t) const { return nullptr; }
	Node *GetNode(const char *, Node * = nullptr) const { return nullptr; }
	// Leaves out untouched when there is no group.
	uint32_t GetNodes(shared_array_list<Node *> &) const { return 0; }
	void RemoveNode(Node *) {}

	// False while a component answers NotReady.
	bool IsReady() const;
	// The low 32 bits of the address: a stable identity.
	int32_t Hash() const { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(this))); }
	bool operator==(const Node &other) const { return this == &other; }

	// The applying bodies, run at once outside a scene or from the scene's commit.
	void CommitSetName(const char *text);
	void CommitSetEnabled(bool enabled);
	void CommitSetIsStatic(bool value) { SetFlagBit(FlagStatic, value); }
	void CommitSetDoNotSerialize(bool value) { SetFlagBit(FlagDoNotSerialize, value); }
	void CommitSetDoNotInstantiate(bool value) { SetFlagBit(FlagDoNotInstantiate, value); }
	void CommitSetUseForNavigation(bool value) { SetFlagBit(FlagUseForNavigation, value); }
	void CommitAddComponent(Component *component, int position);
	void CommitRemoveComponent(Component *component);

	// For the scene only: claims the node when it belongs to no scene (true when claimed), or
	// lets it go when it belongs to that scene.
	bool ClaimScene(Scene *owner);
	bool ReleaseScene(Scene *owner);

	// The pool's chunk size.
	static size_t GetPoolChunkSize();

private:
	template <class V> void Defer(void (Node::*apply)(V), V value);
	void SetFlagBit(Flag flag, bool value);
	// Sets the cached slot of the component's aspect to position, or to none.
	void UpdateCachedComponentSlot(const Component *component, uint32_t position);
	// The Transform at the Transform slot, after the slots changed.
	void UpdateCachedTransform();

	uint8_t flags = FlagEnabled;
	uint8_t slots[CachedSlotCount] = {no_slot, no_slot, no_slot, no_slot};
	Transform *transform = nullptr;
	std::atomic<Scene *> scene{nullptr};
	uint32_t uid = 0;
	string name;
	shared_array_list<Component *> components;
	shared_ptr<Node> instantiated_by_node;
	shared_ptr<Scene> instantiated_by_scene;
};

} // namespace vx::core
