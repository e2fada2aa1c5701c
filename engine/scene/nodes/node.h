#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx::core {

class Component;
class Group;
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

	// Each form clears the other link. The links are weak: the instantiating node holds, through
	// its Instance's group, the nodes it made, and the scene holds its nodes, so a strong link back
	// would keep both alive for ever.
	void SetInstantiatedBy(Node *by);
	void SetInstantiatedBy(Scene *by);
	// The instantiating node or scene while it lives, else null.
	Node *GetInstantiatedByNode() const;
	Scene *GetInstantiatedByScene() const;
	// Whether a link was set, also when its node or scene is gone since.
	bool IsInstantiated() const { return instantiated; }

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

	// Tells every component that the node's world matrix may now come from elsewhere: its
	// Transform changed, or the system holding that Transform took or dropped it.
	void PlaceChanged();

	// The nodes of the group of the first component whose class is Instance: without one, or
	// while it has no group, a node adds none (null) and finds none.
	Node *AddNode(Node *node);
	Node *GetNode(uint32_t uid) const;
	Node *GetNode(const char *name, Node *parent = nullptr) const;
	// Replaces out's content with the group's nodes; leaves out untouched when there is no group.
	uint32_t GetNodes(shared_array_list<Node *> &out) const;
	void RemoveNode(Node *node);
	// That group, or null.
	Group *GetInstanceGroup() const;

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
	bool instantiated = false;
	uint8_t slots[CachedSlotCount] = {no_slot, no_slot, no_slot, no_slot};
	Transform *transform = nullptr;
	std::atomic<Scene *> scene{nullptr};
	uint32_t uid = 0;
	string name;
	shared_array_list<Component *> components;
	weak_ptr<Node> instantiated_by_node;
	weak_ptr<Scene> instantiated_by_scene;
};

} // namespace vx::core
