#pragma once

#include "engine/document/document_format.h"

namespace vx {

class Type;
class SerializationContext;

// Writes the object of the registered type as a whole document to the path (format from the
// extension when unknown); a null context is given a fresh one. False when the writer cannot be
// made or either step fails.
bool SaveTypedDocument(const char *path, const void *object, const Type *type, DocumentFormat format,
                       SerializationContext *context);
// Reads the object of the registered type from the document at the path, format detected; false
// when the file cannot be read or the read fails.
bool LoadTypedDocument(const char *path, void *object, const Type *type);
// The same from a document text, its form detected from its first character.
bool LoadTypedDocumentFromString(const char *text, void *object, const Type *type);

// A new shared object of class T named after the path (reference count 0, for the caller to hold)
// read from the document at the path; null, with nothing left behind, when it cannot be read.
template <class T> T *LoadNamedDocument(const char *path, const Type *type) {
	if (path == nullptr)
		return nullptr;
	T *object = new T;
	object->SetName(path);
	if (!LoadTypedDocument(path, object, type)) {
		delete object;
		return nullptr;
	}
	return object;
}

} // namespace vx
