/*
 * Saves and loads an object described by a reflected type as one whole document. Saving makes a
 * writer, serializes into it and only then writes the file; the two loaders differ in where their
 * reader comes from and share one read step. Null arguments other than the context are refused
 * before a reader or writer is made.
 */
#include "engine/geometry/typed_document_file.h"

#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/serialization_context.h"

#include <memory>

namespace vx {

bool SaveTypedDocument(const char *path, const void *object, const Type *type, DocumentFormat format,
                       SerializationContext *context) {
	if (path == nullptr || object == nullptr || type == nullptr)
		return false;
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(string(path), format));
	if (!writer)
		return false;
	SerializationContext fresh;
	if (!Serialize(*writer, object, type, context ? context : &fresh, nullptr))
		return false;
	return writer->SaveFinal(path);
}

namespace {

// Reads the object from the whole document of the reader (taken over), if there is one.
bool ReadTypedDocument(IDocumentReader *made, void *object, const Type *type) {
	// Ownership is taken before the check, so the reader is freed on each return, and the loaders
	// can pass on a factory's result without testing it for null.
	std::unique_ptr<IDocumentReader> reader(made);
	if (!reader)
		return false;
	DeserializationContext context;
	return Deserialize(*reader, object, type, &context, nullptr);
}

} // namespace

bool LoadTypedDocument(const char *path, void *object, const Type *type) {
	if (path == nullptr || object == nullptr || type == nullptr)
		return false;
	return ReadTypedDocument(DocumentReaderFromPath(string(path), DocumentFormatUnknown), object, type);
}

bool LoadTypedDocumentFromString(const char *text, void *object, const Type *type) {
	if (text == nullptr || object == nullptr || type == nullptr)
		return false;
	return ReadTypedDocument(DocumentReaderFromString(string(text), DocumentFormatUnknown), object, type);
}

} // namespace vx
