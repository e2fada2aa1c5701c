#include "engine/scene/documents/scene_serializer.h"

#include "engine/document/binary_document_writer.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/document/serialized_object.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/documents/record_read.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace vx::core {

namespace {

SceneSerializationContext *SceneWriteContext(SerializationContext *context) {
	return context && context->GetName() == "SceneSerializationContext"
	           ? static_cast<SceneSerializationContext *>(context)
	           : nullptr;
}

SceneDeserializationContext *SceneReadContext(DeserializationContext *context) {
	return context && context->GetName() == "SceneDeserializationContext"
	           ? static_cast<SceneDeserializationContext *>(context)
	           : nullptr;
}

// ---- Writing ----

// Nodes made by an instance belong to the document they came from, not to this one.
bool IsWritten(const Node *node) { return !node->GetDoNotSerialize() && !node->IsInstantiated(); }

Object *ObjectOf(const Node *node) { return static_cast<Object *>(node->GetComponent("Object")); }

// A "Components" scope with one scope per component, named after its registered type.
bool WriteComponents(IDocumentWriter &writer, const shared_array_list<Component *> &components,
                     SerializationContext *context) {
	if (!writer.EnterScope("Components"))
		return false;
	bool written = true;
	for (Component *component : components) {
		if (component->GetDoNotSerialize())
			continue;
		const Type *type = component->GetConcreteType();
		if (type == nullptr) {
			// Without a registered type there is no name to read it back by.
			warn(format("A component of aspect '%1' has no registered type: it is not saved")
			         .arg(component->GetAspect())
			         .c_str());
			written = false;
			continue;
		}
		if (!writer.EnterScope(type->GetName())) {
			written = false;
			continue;
		}
		written = Serialize(writer, component, type, context, nullptr) && written;
		written = writer.ExitScope() && written;
	}
	return writer.ExitScope() && written;
}

template <class Nodes> bool WriteNodes(IDocumentWriter &writer, const Nodes &nodes, SerializationContext *context) {
	const Type *node_type = TypeOf<Node>();
	if (!writer.EnterScope("Nodes"))
		return false;
	bool written = true;
	for (Node *node : nodes) {
		if (!IsWritten(node))
			continue;
		if (!writer.EnterScope("Node")) {
			written = false;
			continue;
		}
		written = writer.WriteUnsignedInt("Uid", node->GetUid()) && written;
		written = Serialize(writer, node, node_type, context, nullptr) && written;
		written = WriteComponents(writer, node->GetComponents(), context) && written;
		written = writer.ExitScope() && written;
	}
	return writer.ExitScope() && written;
}

template <class Nodes> bool WriteHierarchy(IDocumentWriter &writer, const Nodes &nodes) {
	if (!writer.EnterScope("NodeHierarchy"))
		return false;
	bool written = true;
	for (Node *node : nodes) {
		Node *parent = IsWritten(node) && node->GetTransform() ? node->GetTransform()->GetParent() : nullptr;
		if (parent == nullptr)
			continue;
		written = writer.EnterScope("Link") && writer.WriteUnsignedInt("Node", node->GetUid()) &&
		          writer.WriteUnsignedInt("Parent", parent->GetUid()) && writer.ExitScope() && written;
	}
	return writer.ExitScope() && written;
}

template <class Nodes> bool WriteSkeletons(IDocumentWriter &writer, const Nodes &nodes) {
	if (!writer.EnterScope("Skeletons"))
		return false;
	bool written = true;
	for (Node *node : nodes) {
		Object *object = IsWritten(node) ? ObjectOf(node) : nullptr;
		if (object == nullptr || !object->HasSkeleton())
			continue;
		written = writer.EnterScope("Node") && writer.WriteUnsignedInt("Uid", node->GetUid()) && written;
		for (uint32_t slot = 0; slot < object->GetBoneCount(); ++slot)
			if (Node *bone = object->GetBone(slot))
				written = writer.EnterScope("Bone") && writer.WriteUnsignedInt("Index", slot) &&
				          writer.WriteUnsignedInt("Uid", bone->GetUid()) && writer.ExitScope() && written;
		written = writer.ExitScope() && written;
	}
	return writer.ExitScope() && written;
}

bool WriteState(IDocumentWriter &writer, const Scene &scene) {
	if (!writer.EnterScope("State"))
		return false;
	bool written = true;
	if (Node *camera = scene.GetCurrentCamera())
		written = writer.EnterScope("CurrentCamera") && writer.WriteUnsignedInt("Uid", camera->GetUid()) &&
		          writer.ExitScope();
	return writer.ExitScope() && written;
}

// ---- Reading ----

// One read of a "Scene" or "Selection" scope into a scene.
class SceneRead {
public:
	SceneRead(IDocumentReader &reader, Scene &scene, SceneDeserializationContext &context)
	    : reader(reader), scene(scene), context(context) {}

	// Walks the entered scope. Scene-level components come last, once every node of the document
	// exists, so that their node references resolve. False when a node or component scope could
	// not be read; the rest is read and queued all the same.
	bool ReadContent() {
		if (reader.EnterFirstChild()) {
			do {
				if (InScope("Nodes"))
					ReadNodes();
				else if (InScope("NodeHierarchy"))
					ReadLinks();
				else if (InScope("Skeletons"))
					ReadSkeletons();
				else if (InScope("State") && !context.instantiating)
					ReadState();
			} while (reader.EnterSibling());
		}
		if (!context.instantiating && reader.EnterFirstChild()) {
			do {
				if (InScope("Components"))
					complete =
					    ReadComponents([this](Component *component) { scene.AddComponent(component, -1); }) && complete;
			} while (reader.EnterSibling());
		}
		return complete;
	}

private:
	// Whether the entered scope has that name.
	bool InScope(const char *name) { return std::strcmp(reader.GetScopeNameText(scratch), name) == 0; }

	// Reads each component scope of the entered "Components" scope and hands the component to add.
	// Unknown kinds are passed over without a word: documents may hold kinds of plug-ins not loaded.
	template <class Add> bool ReadComponents(Add add) {
		ComponentFactory *factory = GetComponentFactory();
		if (factory == nullptr || !reader.EnterFirstChild())
			return true;
		bool read = true;
		do {
			shared_ptr<Component> component(factory->Make(reader.GetScopeNameText(scratch)));
			if (!component)
				continue;
			auto *record = dynamic_cast<RecordRead *>(component.get());
			if (record)
				record->BeginRead();
			read = Deserialize(reader, component.get(), component->GetConcreteType(), &context, nullptr) && read;
			if (record)
				record->EndRead();
			add(component.get());
		} while (reader.EnterSibling());
		return read;
	}

	// The document uid of the entered scope when it is a "Node" this read takes.
	bool TakesNode(uint32_t &uid) {
		if (!InScope("Node"))
			return false;
		bool left_out = false;
		if (context.instantiating && reader.ReadBool("DoNotInstantiate", left_out) && left_out)
			return false;
		unsigned int value = 0;
		if (!reader.ReadUnsignedInt("Uid", value))
			return false;
		uid = value;
		return true;
	}

	void ReadNodes() {
		// Every node exists before any is read, so references among them resolve in any order.
		if (!reader.EnterFirstChild())
			return;
		do {
			uint32_t uid = 0;
			if (TakesNode(uid)) {
				shared_ptr<Node> node(new Node);
				context.RecordNode(uid, node.get());
			} else if (InScope("Node") && !HasUid()) {
				// Without a uid the scope is passed over; a uid that is there but unreadable is damage.
				if (reader.HasValue("Uid"))
					complete = false;
				else
					warn(format("A node without a uid in %1 is skipped").arg(DocumentName()).c_str());
			}
		} while (reader.EnterSibling());

		reader.EnterFirstChild();
		const Type *node_type = TypeOf<Node>();
		added.resize(context.GetUidMap().size());
		do {
			uint32_t uid = 0;
			const int64_t position = TakesNode(uid) ? context.FindPosition(uid) : -1;
			Node *node = position >= 0 ? context.GetUidMap()[uint32_t(position)].node : nullptr;
			if (node == nullptr)
				continue;
			// A uid written twice is one node read from each of its scopes in turn: a value one scope
			// leaves out keeps what the node has.
			context.keep_missing_values = true;
			complete = Deserialize(reader, node, node_type, &context, nullptr) && complete;
			context.keep_missing_values = false;
			if (reader.EnterFirstChild()) {
				do {
					if (InScope("Components"))
						complete =
						    ReadComponents([node](Component *component) { node->AddComponent(component, -1); }) &&
						    complete;
				} while (reader.EnterSibling());
			}
			// A uid written twice names one node, read from both scopes and added once.
			// (A component's read may have recorded nodes meanwhile.)
			if (size_t(position) >= added.size())
				added.resize(context.GetUidMap().size());
			if (!added[size_t(position)]) {
				added[size_t(position)] = 1;
				scene.AddNode(node);
			}
		} while (reader.EnterSibling());
		debug(format("%1 node(s) loaded").arg(context.GetUidMap().size()).c_str());
	}

	string DocumentName() const {
		return context.document.empty() ? string("a scene document")
		                                : string(format("'%1'").arg(context.document).c_str());
	}

	bool HasUid() {
		unsigned int value = 0;
		return reader.ReadUnsignedInt("Uid", value);
	}

	void ReadLinks() {
		if (!reader.EnterFirstChild())
			return;
		do {
			unsigned int child_uid = 0, parent_uid = 0;
			if (!reader.ReadUnsignedInt("Node", child_uid) || !reader.ReadUnsignedInt("Parent", parent_uid))
				continue;
			Node *child = context.FindNode(child_uid);
			Node *parent = context.FindNode(parent_uid);
			if (child && parent && child->GetTransform())
				child->GetTransform()->SetParent(parent);
		} while (reader.EnterSibling());
	}

	void ReadSkeletons() {
		if (!reader.EnterFirstChild())
			return;
		do {
			unsigned int uid = 0;
			Node *node = reader.ReadUnsignedInt("Uid", uid) ? context.FindNode(uid) : nullptr;
			Object *object = node ? ObjectOf(node) : nullptr;
			if (object == nullptr || !object->AllocateSkeleton(SkeletonSlotCount(uid)))
				continue;
			if (!reader.EnterFirstChild())
				continue;
			do {
				unsigned int slot = 0, bone_uid = 0;
				if (!InScope("Bone") || !reader.ReadUnsignedInt("Index", slot) ||
				    !reader.ReadUnsignedInt("Uid", bone_uid))
					continue;
				if (Node *bone = context.FindNode(bone_uid))
					object->BindBone(slot, bone);
			} while (reader.EnterSibling());
		} while (reader.EnterSibling());
	}

	// Slots are written only when bound, so the count is the highest index plus one: counting the
	// "Bone" scopes would drop the bones past an unbound slot. An index past what the document can
	// pay for itself (its own number of bones, or 65,535) is refused, so that one scope cannot
	// claim a skeleton of billions of slots.
	uint32_t SkeletonSlotCount(unsigned int uid) {
		const uint32_t reach = std::max(reader.GetChildCount("Bone"), max_sparse_bone_index + 1);
		uint32_t count = 0;
		if (!reader.EnterFirstChild())
			return 0;
		do {
			unsigned int slot = 0;
			if (!InScope("Bone") || !reader.ReadUnsignedInt("Index", slot))
				continue;
			if (slot < reach)
				count = std::max(count, slot + 1);
			else
				warn(format("Bone index %1 of node %2 in %3 is past the skeleton's reach: the bone is skipped")
				         .arg(slot)
				         .arg(uid)
				         .arg(DocumentName())
				         .c_str());
		} while (reader.EnterSibling());
		return count;
	}

	static constexpr uint32_t max_sparse_bone_index = 65535;

	void ReadState() {
		if (!reader.EnterScope("CurrentCamera"))
			return;
		unsigned int uid = 0;
		if (reader.ReadUnsignedInt("Uid", uid))
			if (Node *camera = context.FindNode(uid))
				scene.SetCurrentCamera(camera);
		reader.ExitScope();
	}

	IDocumentReader &reader;
	Scene &scene;
	SceneDeserializationContext &context;
	string scratch; // for the names of scopes, with a reader that copies them
	// By position in the context's map of uids: whether this read has added the node.
	std::vector<uint8_t> added;
	bool complete = true;
};

} // namespace

bool SceneSerializer::Serialize(IDocumentWriter &writer, const void *object, const Type *,
                                SerializationContext *context, const char *) {
	SceneSerializationContext *scene_context = SceneWriteContext(context);
	if (scene_context == nullptr || object == nullptr)
		return false;
	Scene &scene = *const_cast<Scene *>(static_cast<const Scene *>(object));
	// The lists are read as they stand: a commit on another thread must not change them meanwhile.
	std::lock_guard<step_lock> hold(scene.GetCommitLock());
	if (!writer.EnterScope("Scene"))
		return false;
	SceneSerializationState state(&writer, scene_context, &scene);
	scene.GetSaveSignal().Emit(state);
	bool written = WriteComponents(writer, scene.GetComponents(), context);
	written = WriteNodes(writer, scene.GetNodes(), context) && written;
	written = WriteHierarchy(writer, scene.GetNodes()) && written;
	written = WriteSkeletons(writer, scene.GetNodes()) && written;
	written = WriteState(writer, scene) && written;
	return writer.ExitScope() && written;
}

bool SceneSerializer::Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *context,
                                  const char *) {
	debug("Deserialize scene");
	SceneDeserializationContext *scene_context = SceneReadContext(context);
	if (scene_context == nullptr || object == nullptr)
		return false;
	Scene &scene = *static_cast<Scene *>(object);
	if (reader.EnterScope("Scene")) {
		if (!scene_context->instantiating) {
			SceneDeserializationState state(&reader, scene_context, &scene);
			scene.GetLoadSignal().Emit(state);
		}
	} else if (!reader.EnterScope("Selection")) {
		return false;
	}
	scene.loading = 1;
	const bool complete = SceneRead(reader, scene, *scene_context).ReadContent();
	scene.GetCommitQueue().queue(
	    static_cast<stored_call_rval<void> *>(new member_call0<void, Scene>(&scene, &Scene::CommitEndLoading)));
	return reader.ExitScope() && complete;
}

bool NodeSerializer::Serialize(IDocumentWriter &writer, const void *object, const Type *, SerializationContext *,
                               const char *name) {
	const Node *node = static_cast<const shared_ptr<Node> *>(object)->get();
	return writer.WriteUnsignedInt(name, node ? node->GetUid() : 0);
}

bool NodeSerializer::Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *context,
                                 const char *name) {
	SceneDeserializationContext *scene_context = SceneReadContext(context);
	unsigned int uid = 0;
	if (scene_context == nullptr || !reader.ReadUnsignedInt(name, uid))
		return false;
	if (Node *node = scene_context->FindNode(uid))
		*static_cast<shared_ptr<Node> *>(object) = node;
	return true;
}

const Type *NodeSerializer::GetSerializedType() const { return registry->GetType("unsigned int"); }

void RegisterSceneSerializers(TypeRegistry &registry) {
	registry.GetType(TypeNameOf<Scene>())->SetSerializer(new SceneSerializer);
	registry.GetType(TypeNameOf<shared_ptr<Node>>())->SetSerializer(new NodeSerializer(&registry));
}

SerializedObject *SaveNodeSelectionToObject(const shared_array_list<Node *> &nodes,
                                            SceneSerializationContext *context) {
	if (SceneWriteContext(context) == nullptr)
		return nullptr;
	BinaryDocumentWriter writer;
	bool written = writer.EnterScope("Selection");
	written = written && WriteNodes(writer, nodes, context);
	written = written && WriteHierarchy(writer, nodes);
	written = written && WriteSkeletons(writer, nodes);
	written = written && writer.ExitScope();
	if (!written)
		return nullptr;
	auto object = std::make_unique<SerializedObject>();
	return writer.Save(*object) ? object.release() : nullptr;
}

} // namespace vx::core
