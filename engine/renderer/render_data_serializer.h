#pragma once

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"

namespace vx {

// Writes a shared pointer to a render resource as the resource's name and reads it back by loading
// that name through the cache of the resource's owner, so documents hold file names, not content.
// Loading goes through LoadRenderData(name, TypeTag<R>) with the name as text, an overload declared
// beside each resource class R: textures and shaders load through the renderer, geometry and materials through the
// render system. An overload answers null, with an error, while its owner does not exist.
template <class R> class RenderDataSerializer final : public TypeSerializer {
public:
	explicit RenderDataSerializer(TypeRegistry *registry) : registry_(registry) {}

	bool Serialize(IDocumentWriter &writer, const void *object, const Type *, SerializationContext *,
	               const char *name) override {
		const R *resource = static_cast<const shared_ptr<R> *>(object)->get();
		return writer.WriteString(name, resource ? resource->GetName() : string());
	}

	// A name the owner cannot load reads as true with whatever the owner gives for it (its own
	// failure is its to report). Without the owner the pointer is emptied and the read still
	// succeeds, so that a scene document keeps the rest of its content.
	bool Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *,
	                 const char *name) override {
		// The name is only passed on: read in place where the reader can.
		const char *resource_name = nullptr;
		if (!reader.ReadStringInPlace(name, resource_name))
			return false;
		shared_ptr<R> &pointer = *static_cast<shared_ptr<R> *>(object);
		pointer.reset();
		if (resource_name == nullptr || resource_name[0] == 0)
			return true;
		pointer = LoadRenderData(resource_name, TypeTag<R>{});
		return true;
	}

	const Type *GetSerializedType() const override { return registry_->GetType(TypeNameOf<string>()); }

private:
	TypeRegistry *registry_;
};

} // namespace vx
