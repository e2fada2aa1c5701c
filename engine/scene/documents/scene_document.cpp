// A scene to and from document files and in-memory binary documents.
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/document/serialized_object.h"
#include "engine/reflection/serialization.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/scene_types.h"

#include <memory>

namespace vx::core {

// With the scene serializer installed, a null context makes the save fail, since that serializer
// accepts nothing but a SceneSerializationContext.
bool Scene::Save(const char *path, SceneSerializationContext *context) {
	if (path == nullptr)
		return false;
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(path, DocumentFormatUnknown));
	// The file is replaced only once the whole document is written: a failed save keeps the old one.
	return writer && vx::Serialize(*writer, this, TypeOf<Scene>(), context, nullptr) && writer->Save(path);
}

// Neither this nor the serializer empties the scene first, so loaded nodes join those already
// there. False can also follow a partial read, whose readable nodes are added all the same.
bool Scene::Load(const char *path, SceneDeserializationContext *context) {
	if (path == nullptr)
		return false;
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(path, DocumentFormatUnknown));
	return reader && vx::Deserialize(*reader, this, TypeOf<Scene>(), context, nullptr);
}

// The caller owns the returned object; null means that writing the scene or saving the document
// failed.
SerializedObject *Scene::SaveToObject(SceneSerializationContext *context) {
	BinaryDocumentWriter writer;
	if (!vx::Serialize(writer, this, TypeOf<Scene>(), context, nullptr))
		return nullptr;
	auto object = std::make_unique<SerializedObject>();
	// Ownership is released on success alone; otherwise the unique_ptr frees the object.
	return writer.Save(*object) ? object.release() : nullptr;
}

bool Scene::LoadFromObject(SerializedObject *object, SceneDeserializationContext *context) {
	BinaryDocumentReader reader;
	// The order matters: a null object is never dereferenced, and the scene is not touched unless
	// the binary document has loaded.
	return object && reader.Load(*object) && vx::Deserialize(reader, this, TypeOf<Scene>(), context, nullptr);
}

} // namespace vx::core
