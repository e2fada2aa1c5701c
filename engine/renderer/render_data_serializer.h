#pragma once

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"
#include "engine/renderer/renderer.h"

namespace vx {

// Writes a shared pointer to a renderer resource as the resource's name and reads it back by
// loading that name through the renderer's cache, so documents hold file names, not content.
// Loading goes through LoadRenderData(renderer, name, TypeTag<R>), an overload declared beside
// each resource class R (textures and shaders here; the render system adds its own).
template <class R> class RenderDataSerializer final : public TypeSerializer {
public:
	explicit RenderDataSerializer(TypeRegistry *registry) : registry_(registry) {}

	bool Serialize(IDocumentWriter &writer, const void *object, const Type *, SerializationContext *,
	               const char *name) override {
		const R *resource = static_cast<const shared_ptr<R> *>(object)->get();
		return writer.WriteString(name, resource ? resource->GetName() : string());
	}

	// A name the renderer cannot load reads as true with an empty pointer: the renderer reports
	// its own failure. Without a renderer nothing can be loaded: the pointer is emptied and an
	// error logged.
	bool Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *,
	                 const char *name) override {
		string resource_name;
		if (!reader.ReadString(name, resource_name))
			return false;
		shared_ptr<R> &pointer = *static_cast<shared_ptr<R> *>(object);
		pointer.reset();
		if (resource_name.empty())
			return true;
		gpu::Renderer *renderer = GetRenderer();
		if (renderer == nullptr) {
			error(format("Cannot load '%1': no renderer exists").arg(resource_name).c_str());
			return true;
		}
		pointer = LoadRenderData(*renderer, resource_name, TypeTag<R>{});
		return true;
	}

	const Type *GetSerializedType() const override { return registry_->GetType(TypeNameOf<string>()); }

private:
	TypeRegistry *registry_;
};

} // namespace vx
