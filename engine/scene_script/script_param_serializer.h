#pragma once

#include "engine/reflection/type_serializer.h"

namespace vx::core {

// The document form of a script's parameter list, inside the "Parameters" scope of its script: one
// "Parameter" scope per parameter the running script holds a value for, with its "Name", the
// "Type" of the value written and the "Value". Nodes, materials, geometries and textures are
// written by reference through their shared-pointer types. Writing reads each value from the
// running script (one machine lock per parameter); reading appends to the list.
class ScriptParamListSerializer final : public TypeSerializer {
public:
	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	               const char *name) override;
	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                 const char *name) override;
};

// Whether a document may give a parameter a value of the type: a basic type, a value type that is
// no shared object (the math values), or one of the four references ("vx::render::sMaterial",
// "vx::render::sGeometry", "vx::gpu::sTexture", "vx::core::sNode"). A document must not make
// engine objects with behaviour (systems, machines) through a factory and hand them to scripts.
bool IsDocumentParameterType(const Type *type);

} // namespace vx::core
