#pragma once

#include "engine/document/document_format.h"
#include "engine/geometry/core_material.h"
#include "engine/reflection/type_serializer.h"

namespace vx {

class SerializationContext;

// The document form of a core material: the scope "Material" with the shader path and one
// "Value" scope (name, type keyword, value text) per value under "MaterialValues".
class MaterialTypeSerializer final : public TypeSerializer {
public:
	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                 const char *name) override;
	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	               const char *name) override;
};

} // namespace vx

namespace vx::core {

// Writes the material in the format (from the path's extension when unknown) through the
// registered type "vx::core::Material"; false when the writer cannot be made, filled or saved.
bool SaveCoreMaterial(const char *path, Material *material, DocumentFormat format = DocumentFormatUnknown);
bool SaveCoreMaterial(const char *path, Material *material, DocumentFormat format, SerializationContext *context);
// A new material (reference count 0, named after the path) read from the file; null when the file
// cannot be read as a material document.
Material *LoadCoreMaterial(const char *path);

} // namespace vx::core
