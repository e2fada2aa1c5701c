/*
 * Fills in the optional parts of a writer: blobs are refused unless a format overrides the binary
 * methods, and narrow integers are widened and written as int or unsigned int.
 */
#include "engine/document/document_writer.h"

#include "engine/document/scope_path.h"

namespace vx {

bool IDocumentWriter::WriteBinaryBlob(const char *, const BinaryBlob &) { return false; }

bool IDocumentWriter::HasBinarySupport() const { return false; }

bool IDocumentWriter::EnterScopeMultiple(const char *path) { return EnterScopes(*this, path); }

bool IDocumentWriter::ExitScopeMultiple(unsigned int count) const { return ExitScopes(*this, count); }

bool IDocumentWriter::WriteByte(const char *name, char value) {
	// Plain char is unsigned on some platforms; the cast makes byte 0xFF go out as -1 on all of
	// them.
	return WriteInt(name, static_cast<signed char>(value));
}

bool IDocumentWriter::WriteUnsignedByte(const char *name, unsigned char value) { return WriteUnsignedInt(name, value); }

bool IDocumentWriter::WriteShort(const char *name, short value) { return WriteInt(name, value); }

bool IDocumentWriter::WriteUnsignedShort(const char *name, unsigned short value) {
	return WriteUnsignedInt(name, value);
}

} // namespace vx
