#pragma once

#include "engine/document/document_format.h"
#include "engine/geometry/geometry.h"
#include "engine/reflection/type_serializer.h"

#include <cstdint>

namespace vx {
class SerializationContext;
}

namespace vx::core {

// The document form of a core geometry. Writers with binary support get one "Count" and one
// "Data" blob per array; the others one scope per element. The reader takes the form its own
// binary support implies.
class GeometryTypeSerializer final : public TypeSerializer {
public:
	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                 const char *name) override;
	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	               const char *name) override;
};

// Three signed bytes: each component times 127, cut toward zero and clamped to -128..127.
void PackDirection(const Vector3 &direction, int8_t out[3]);
// Each byte over 127, normalised (the zero vector stays zero).
Vector3 UnpackDirection(const int8_t bytes[3]);

// Writes the geometry in the format (from the path's extension when unknown) through the
// registered type "vx::core::Geometry"; false when the writer cannot be made, filled or saved.
bool SaveCoreGeometry(const char *path, Geometry *geometry, DocumentFormat format = DocumentFormatUnknown);
bool SaveCoreGeometry(const char *path, Geometry *geometry, DocumentFormat format, SerializationContext *context);
// A new geometry (reference count 0, named after the path) read from the file; null when the file
// cannot be read as a geometry document.
Geometry *LoadCoreGeometry(const char *path);

} // namespace vx::core
