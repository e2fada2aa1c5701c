/*
 * Turns an Instance's path into nodes of the scene and takes them away again. AddComponent runs
 * Instantiate, which drops earlier nodes, refuses a document that would instantiate itself, reads
 * the file into the owning scene and gathers the nodes recorded by the read context into a Group
 * stored on the Instance. RemoveComponent runs Uninstantiate, which asks the scene to remove the
 * nodes of that Group. A failed instantiation marks the Instance failed and leaves it without a
 * group, yet the system still holds it.
 */
#include "engine/scene/documents/instance_system.h"

#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/path.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/documents/group.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/transforms/transform.h"

#include <memory>
#include <unordered_set>

namespace vx::core {

namespace {

const string instance_system_aspect("Instance");

const Type *InstanceType() {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::Instance");
	return type;
}

// Whether one of the components is an Instance of that (cleaned) path.
bool NamesPath(const shared_array_list<Component *> &components, const string &cleaned) {
	for (Component *component : components)
		if (component->GetConcreteType() == InstanceType() &&
		    io::CleanPath(static_cast<Instance *>(component)->GetPath()) == cleaned)
			return true;
	return false;
}

// Whether an Instance above the instance's own node, on the chain of nodes (and last the scene)
// that instantiated it, names the same document: reading it would make the same Instance again,
// and the commit's queue would never empty.
bool InstantiatesItself(const Instance &instance) {
	// Say node N holds an Instance of a document in which node M holds an Instance of the same
	// document. The walk for M's Instance starts at M, finds N as its instantiator and sees the
	// path among N's components, so the answer is true.
	const string cleaned = io::CleanPath(instance.GetPath());
	std::unordered_set<const Node *> seen;
	// A scene-level Instance has no node, so the loop is skipped and the answer is false. The seen
	// set ends the walk should the links ever form a ring.
	for (const Node *node = instance.GetNode(); node && seen.insert(node).second;) {
		if (const Node *by = node->GetInstantiatedByNode()) {
			if (NamesPath(by->GetComponents(), cleaned))
				return true;
			node = by;
			continue;
		}
		if (const Scene *by = node->GetInstantiatedByScene())
			return NamesPath(by->GetComponents(), cleaned);
		break;
	}
	return false;
}

} // namespace

InstanceSystem::InstanceSystem(Scene *scene, render::RenderSystem *render_system)
    : SceneSystem("vx::core::InstanceSystem"), scene(scene), render_system(render_system) {}

InstanceSystem::~InstanceSystem() = default;

const string &InstanceSystem::GetAspect() const { return instance_system_aspect; }

Scene *InstanceSystem::GetScene() const { return scene.lock().get(); }

void InstanceSystem::AddComponent(Component *component) {
	// The exact type test is what makes the static_cast below valid, and a component some system
	// already holds must not be instantiated a second time.
	if (!component || component->GetSceneSystem() || component->GetConcreteType() != InstanceType())
		return;
	Instantiate(*static_cast<Instance *>(component));
	SceneSystem::AddComponent(component);
}

void InstanceSystem::RemoveComponent(Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	Uninstantiate(*static_cast<Instance *>(component));
	SceneSystem::RemoveComponent(component);
}

void InstanceSystem::Uninstantiate(Instance &instance) {
	// Held, since the group goes before its nodes' removals run.
	const shared_ptr<Group> group(instance.GetGroup());
	if (!group)
		return;
	// When the scene is gone there is nothing to remove the nodes from, and only the group is let
	// go.
	if (const shared_ptr<Scene> owner = scene.lock())
		for (Node *node : group->GetNodes())
			owner->RemoveNode(node);
	instance.SetGroup(nullptr);
}

void InstanceSystem::Instantiate(Instance &instance) {
	Uninstantiate(instance);
	const string path = instance.GetPath();
	if (!path.empty() && InstantiatesItself(instance)) {
		error(format("Instance of '%1' is inside a document it instantiates: not read again").arg(path).c_str());
		instance.MarkFailed();
		return;
	}
	// The true marks an instantiation: the scene serializer then leaves out scene-level
	// components, the current camera and nodes flagged DoNotInstantiate.
	SceneDeserializationContext context(render_system.get(), true);
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(path, DocumentFormatUnknown));
	if (!reader) {
		instance.MarkFailed();
		return;
	}
	const shared_ptr<Scene> owner = scene.lock();
	static const Type *const scene_type = GetTypeRegistry().GetType("vx::core::Scene");
	if (!owner) {
		error(format("Instance of '%1': its instance system has no scene any more").arg(path).c_str());
		instance.MarkFailed();
		return;
	}
	// Without the scene's own reader the generic one would make nothing and call that a success.
	if (!scene_type->GetSerializer()) {
		error(format("Instance of '%1': no scene document reader is installed").arg(path).c_str());
		instance.MarkFailed();
		return;
	}
	// The read itself adds the nodes to the scene and records them in the context, whose
	// references keep them alive until the group holds its own.
	const bool read = Deserialize(*reader, owner.get(), scene_type, &context, nullptr);
	reader.reset();
	if (!read) {
		instance.MarkFailed();
		return;
	}
	shared_ptr<Group> group(new Group);
	shared_array_list<Node *> made;
	context.GetNodes(made);
	for (Node *node : made)
		group->AddNode(node);
	instance.SetGroup(group.get());
	Node *under = instance.GetNode();
	Scene *direct = instance.GetScene();
	for (Node *node : group->GetNodes()) {
		if (under) {
			// InstantiatesItself follows this link upwards when an Instance inside the document is
			// taken in its turn.
			node->SetInstantiatedBy(under);
			// Nodes that already have a parent keep it, so the document's own hierarchy survives
			// and just its roots move under the Instance's node.
			if (Transform *transform = node->GetTransform(); transform && !transform->GetParent())
				transform->SetParent(under);
		} else if (direct) {
			node->SetInstantiatedBy(direct);
		}
	}
}

} // namespace vx::core
