#pragma once

#include "engine/reflection/serialization_context.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"

namespace vx {

class IDocumentReader;
class IDocumentWriter;

// Writes any registered value into a document by walking its type: a type's own serializer when
// it has one, otherwise one "slot" scope per container element, one scope per dictionary entry,
// one named value for a basic type, and for a class its bases (as scopes named after the base
// type) and fields (basic ones as values named after the field, others as scopes). Fields at
// their registered default and bases entirely at their defaults are left out. The name is the
// value's name when the object is written as one value; scopes are named by the caller.
// False when any part of the value could not be written (the document may then hold a part).
bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
               const char *name);

// Reads a value written by Serialize from the reader's current scope into the object. A basic
// field missing from the document gets its default (fails without one, unless the context keeps
// missing values); a field written as a scope keeps the object's content when its scope is missing. Every field and element that can
// be read is read; the result is false when any could not be. The reader ends where it started.
bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
                 const char *name);

// Whether Serialize writes a value of the type as one named value (a basic type, or a type whose
// serializer writes one) rather than into the scope its caller enters for it.
bool IsSerializedAsValue(const Type *type);

// Serialize of an engine value with its registered type, no context and no name.
template <class T> bool TSerialize(IDocumentWriter &writer, const T &value) {
	return Serialize(writer, &value, TypeOf<T>(), nullptr, nullptr);
}

// The value TDeserialize reads into. Scopes left out for being at their defaults keep it, so it
// holds the field defaults: T's default construction unless an overload for TypeTag<T> in T's
// namespace says otherwise.
template <class T> T SerializationStartValue(TypeTag<T>) { return T{}; }

// A value read from the current scope with T's registered type, no context and no name; it is
// returned whether or not the read succeeded.
template <class T> T TDeserialize(IDocumentReader &reader) {
	T value = SerializationStartValue(TypeTag<T>{});
	Deserialize(reader, &value, TypeOf<T>(), nullptr, nullptr);
	return value;
}

} // namespace vx
