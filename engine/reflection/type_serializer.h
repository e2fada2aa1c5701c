#pragma once

namespace vx {

class IDocumentReader;
class IDocumentWriter;
class Type;
class SerializationContext;
class DeserializationContext;

// Takes over the document form of a type: the generic serializer hands whole values of a type
// with a serializer to it.
class TypeSerializer {
public:
	virtual ~TypeSerializer() = default;
	// Reads the value named name in the current scope into the object; true on success.
	virtual bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
	                         const char *name) = 0;
	// Writes the object as the value named name; true on success.
	virtual bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
	                       const char *name) = 0;
	// The type under which the value appears in documents when written as one named value, or
	// null when the serializer writes scopes of its own.
	virtual const Type *GetSerializedType() const { return nullptr; }
};

} // namespace vx
