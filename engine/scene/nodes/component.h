#pragma once

#include "engine/foundation/call_queue.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/scene/deferred_setter.h"

#include <cstdint>

namespace vx {
class Type;
}
namespace vx::render {
class IRenderable;
}

namespace vx::core {

class Node;
class Scene;
class SceneSystem;

// How far a component's resources have loaded. Failed counts as finished.
enum ComponentState : uint32_t {
	NotReady = 0,
	Ready = 1,
	Failed = 2,
};

// The base of everything attached to a node or directly to a scene. The owner holds the
// reference; the component's links to its node, scene and system are plain pointers.
//
// Setters are deferred while the component has a call queue (it is bound to a scene or held by a
// system): the call waits in that queue, holding a reference on the component, and applies when
// the queue's owner commits. Without a queue they apply at once.
class Component : public shared_object {
public:
	enum Flag : uint8_t {
		FlagEnabled = 1,
		FlagShowInEditor = 2,
		FlagDoNotSerialize = 4,
	};

	Component(const Component &) = delete;
	Component &operator=(const Component &) = delete;

	virtual render::IRenderable *GetRenderable() { return nullptr; }
	virtual ComponentState GetState() const { return Ready; }
	virtual const string &GetAspect() const = 0;

	bool GetEnabled() const { return (flags & FlagEnabled) != 0; }
	void SetEnabled(const bool &enabled);
	bool GetShowInEditor() const { return (flags & FlagShowInEditor) != 0; }
	void SetShowInEditor(bool show);
	bool GetDoNotSerialize() const { return (flags & FlagDoNotSerialize) != 0; }
	void SetDoNotSerialize(bool do_not_serialize);

	const Type *GetConcreteType() const { return concrete_type; }
	SceneSystem *GetSceneSystem() const { return scene_system; }
	Scene *GetScene() const { return scene; }
	Node *GetNode() const { return node; }
	call_queue_mt *GetCallQueue() const { return call_queue; }

	// Binding, for nodes, scenes and systems only. SetNode leaves the queue and system alone.
	// SetNode tells the component, and a system taking or dropping its node's Transform tells the
	// node, that the node's world matrix may now come from elsewhere (PlaceChanged).
	void SetNode(Node *owner);
	void SetScene(Scene *owner);
	void SetSceneSystem(SceneSystem *system);
	// Where the world matrix of the component's node comes from may have changed: its node, the
	// node's Transform, or the transform system and slot keeping that Transform's matrices. For
	// components that keep a shortcut to those matrices; runs where such changes are made (a
	// scene's commit, or at once outside a scene).
	virtual void PlaceChanged() {}
	// Queues a detach from every system of the component's scene (its own, else its node's) and,
	// when enabled, an attach: systems see the component afresh at the next commit.
	void ReattachToSystems();

	// The applying bodies of the setters.
	void CommitSetEnabled(bool enabled);
	void CommitSetShowInEditor(bool show);
	void CommitSetDoNotSerialize(bool do_not_serialize);

protected:
	// The registered type of the concrete class, found by its qualified name.
	explicit Component(const char *concrete_type_name);
	~Component() override;

	// The deferred setter rule: applies at once without a queue, otherwise queues the applying
	// body with the value and a reference on the component.
	template <class C, class V> void Defer(void (C::*apply)(V), V value);
	// For values the scene's drawing reads: as Defer, and also queued on the scene's commit queue
	// while the component has no queue of its own but its node belongs to a scene, so that a
	// change lands between frames instead of under the rendering task.
	template <class C, class V> void DeferInScene(void (C::*apply)(V), V value);

	// The component's own queue, else the commit queue of its node's scene, else null.
	call_queue_mt *GetSceneCallQueue() const;

private:
	// The scene whose systems see this component: its own, else its node's.
	Scene *GetOwningScene() const;

	const Type *concrete_type;
	call_queue_mt *call_queue = nullptr;
	SceneSystem *scene_system = nullptr;
	Scene *scene = nullptr;
	Node *node = nullptr;
	uint8_t flags = FlagEnabled | FlagShowInEditor;
};

template <class C, class V> void Component::Defer(void (C::*apply)(V), V value) {
	C *self = static_cast<C *>(this);
	if (call_queue_mt *queue = call_queue)
		QueueSetter(*queue, self, apply, value);
	else
		(self->*apply)(value);
}

template <class C, class V> void Component::DeferInScene(void (C::*apply)(V), V value) {
	C *self = static_cast<C *>(this);
	if (call_queue_mt *queue = GetSceneCallQueue())
		QueueSetter(*queue, self, apply, value);
	else
		(self->*apply)(value);
}

} // namespace vx::core
