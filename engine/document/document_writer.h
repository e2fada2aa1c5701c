#pragma once

#include "engine/foundation/string.h"

namespace vx {

class BinaryBlob;

// Builds a tree of named scopes holding named values, then saves it in the writer's format.
// Failure is a false result; nothing here logs.
class IDocumentWriter {
public:
	virtual ~IDocumentWriter() = default;

	// Appends a child scope of that name at the end of the current scope and makes it current.
	virtual bool EnterScope(const char *name) = 0;
	// Makes the parent current; false when no scope is open. Declared constant, like the
	// reader's navigation: the open scope is position, not content.
	virtual bool ExitScope() const = 0;

	virtual bool WriteBinaryBlob(const char *name, const BinaryBlob &value);
	virtual bool WriteString(const char *name, const string &value) = 0;
	virtual bool WriteFloat(const char *name, float value) = 0;
	virtual bool WriteUnsignedInt(const char *name, unsigned int value) = 0;
	virtual bool WriteInt(const char *name, int value) = 0;
	virtual bool WriteBool(const char *name, bool value) = 0;

	// Whether WriteBinaryBlob can succeed.
	virtual bool HasBinarySupport() const;

	// Writes the whole document, open scopes as they stand; true when every byte was written.
	virtual bool Save(const char *path) const = 0;
	// As Save, for a caller that is done with the writer: the writer may hand its buffers to the
	// file instead of copying them, which leaves it holding an empty document.
	virtual bool SaveFinal(const char *path) { return Save(path); }

	// EnterScope for each '/'-separated component, split as the reader does. On a failure the
	// scopes entered before it are left again and the result is false.
	bool EnterScopeMultiple(const char *path);
	// ExitScope count times; false at the first failure.
	bool ExitScopeMultiple(unsigned int count) const;

	bool WriteByte(const char *name, char value);
	bool WriteUnsignedByte(const char *name, unsigned char value);
	bool WriteShort(const char *name, short value);
	bool WriteUnsignedShort(const char *name, unsigned short value);
};

} // namespace vx
