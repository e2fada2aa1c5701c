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

} // namespace vx
