/*
 * Keeps a component's owner links, its flags and the queue its setters wait in. A setter hands its
 * value to Defer, which queues the matching Commit method or runs it at once; of the flags, only
 * the enabled one then reaches further, attaching the component to its owning scene's systems or
 * detaching it. The binding methods decide which queue and scene those steps find.
 */
#include "engine/scene/nodes/component.h"

#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

Component::Component(const char *concrete_type_name) : concrete_type(GetTypeRegistry().GetType(concrete_type_name)) {}

Component::~Component() = default;

void Component::SetEnabled(const bool &enabled) { Defer(&Component::CommitSetEnabled, bool(enabled)); }
void Component::SetShowInEditor(bool show) { Defer(&Component::CommitSetShowInEditor, show); }
void Component::SetDoNotSerialize(bool do_not_serialize) {
	Defer(&Component::CommitSetDoNotSerialize, do_not_serialize);
}

void Component::SetNode(Node *owner) {
	node = owner;
	// The owner is either a node or a scene, so each binding clears the other link. PlaceChanged
	// comes last so that an override already sees the new node.
	scene = nullptr;
	PlaceChanged();
}

void Component::SetScene(Scene *owner) {
	scene = owner;
	call_queue = owner ? &owner->GetCommitQueue() : nullptr;
	node = nullptr;
}

void Component::SetSceneSystem(SceneSystem *system) {
	scene_system = system;
	call_queue = system ? &system->GetCommitQueue() : nullptr;
	// A Transform counts as held only while its system is the one it is bound to.
	if (node && static_cast<const Component *>(node->GetTransform()) == this)
		node->PlaceChanged();
}

Scene *Component::GetOwningScene() const {
	if (scene)
		return scene;
	return node ? node->GetScene() : nullptr;
}

call_queue_mt *Component::GetSceneCallQueue() const {
	if (call_queue)
		return call_queue;
	Scene *owner = node ? node->GetScene() : nullptr;
	return owner ? &owner->GetCommitQueue() : nullptr;
}

void Component::ReattachToSystems() {
	Scene *owner = GetOwningScene();
	if (!owner)
		return;
	// The detach does not depend on the enabled flag, so a disabled component ends up outside the
	// systems.
	owner->DetachComponentFromSystems(this);
	if (GetEnabled())
		owner->AttachComponentToSystems(this);
}

void Component::CommitSetEnabled(bool enabled) {
	if (enabled == GetEnabled())
		return;
	// From the initial value 3, disabling gives 3 & ~1 = 2 and enabling again gives 2 | 1 = 3.
	flags = enabled ? flags | FlagEnabled : flags & ~FlagEnabled;
	Scene *owner = GetOwningScene();
	if (!owner)
		return;
	if (enabled)
		owner->AttachComponentToSystems(this);
	else
		owner->DetachComponentFromSystems(this);
}

void Component::CommitSetShowInEditor(bool show) {
	flags = show ? flags | FlagShowInEditor : flags & ~FlagShowInEditor;
}

void Component::CommitSetDoNotSerialize(bool do_not_serialize) {
	flags = do_not_serialize ? flags | FlagDoNotSerialize : flags & ~FlagDoNotSerialize;
}

} // namespace vx::core
