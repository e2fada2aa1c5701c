#pragma once

#include "engine/foundation/array_list.h"
#include "engine/reflection/type_serializer.h"

namespace vx {
class SerializedObject;
class TypeRegistry;
} // namespace vx

namespace vx::core {

class Node;
class SceneSerializationContext;

// The document form of a whole scene ("Scene") or of a list of nodes ("Selection"): its
// scene-level components, its nodes with their fields and components, their links, skeletons and
// the current camera. Reading makes fresh nodes, records them by document uid in the context and
// queues everything into the scene; the scene gives the nodes new uids at its next commit.
class SceneSerializer final : public TypeSerializer {
public:
	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	               const char *name) override;
	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                 const char *name) override;
};

// A node reference held by a component, stored as the node's uid (0 for none) and resolved on
// reading through the nodes the scene reader has made.
class NodeSerializer final : public TypeSerializer {
public:
	explicit NodeSerializer(TypeRegistry *registry) : registry(registry) {}

	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	               const char *name) override;
	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                 const char *name) override;
	const Type *GetSerializedType() const override;

private:
	TypeRegistry *registry;
};

// Installs both, and the script parameter list's, on their registered types, replacing what was
// there; after the scene types and the render resource serializers are registered.
void RegisterSceneSerializers(TypeRegistry &registry);

// The "Selection" document of those nodes (the same filters as a scene's), binary, owned by the
// caller; null without a scene write context or when it could not be written.
SerializedObject *SaveNodeSelectionToObject(const shared_array_list<Node *> &nodes, SceneSerializationContext *context);

} // namespace vx::core
