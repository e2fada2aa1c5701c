#pragma once

#include "engine/foundation/string.h"

namespace vx {

class BinaryBlob;

// Walks a tree of named scopes and reads named values out of the current scope. The root is
// implicit and reads as "root". Several child scopes may share a name; their order is kept.
// Failure is a false result; the output of a failed read is left unchanged. Nothing here logs.
//
// The scope position is mutable state of the reader, not part of its content, so navigation is
// declared on a constant reader.
class IDocumentReader {
public:
	virtual ~IDocumentReader() = default;

	// The innermost entered scope's name; "root" when no scope is entered.
	virtual string GetScopeName() const = 0;
	// The same name's text, for a caller that only looks at it: a reader that keeps its names whole
	// points into them (valid until it loads again or goes), sparing a copy; others copy the name
	// into scratch and point there. Never null.
	virtual const char *GetScopeNameText(string &scratch) const;
	// Enters the first child scope of the current scope; false (position kept) when there is none.
	virtual bool EnterFirstChild() const = 0;
	// Leaves the current scope and enters the next child of its parent. When there is none it
	// returns false with the reader left in the parent. At the root it returns false and stays.
	virtual bool EnterSibling() const = 0;
	// Leaves the innermost entered scope; false at the root.
	virtual bool ExitScope() const = 0;

	virtual bool ReadBinaryBlob(const char *name, BinaryBlob &value);
	virtual bool ReadString(const char *name, string &value) = 0;
	// The string value's text, for a caller that only looks at it: a reader that keeps its strings
	// whole points into them (valid until it loads again or goes), sparing a copy; others copy the
	// value into scratch and point there. False, text unchanged, as ReadString. The text may be
	// null for the empty string.
	virtual bool ReadStringText(const char *name, const char *&text, string &scratch);
	// ReadStringText without a caller's scratch: a reader that copies keeps the copy itself, and
	// the text stays valid until the reader's next read of this kind, load or end.
	virtual bool ReadStringInPlace(const char *name, const char *&text);
	virtual bool ReadFloat(const char *name, float &value) = 0;
	virtual bool ReadUnsignedInt(const char *name, unsigned int &value) = 0;
	virtual bool ReadInt(const char *name, int &value) = 0;
	virtual bool ReadBool(const char *name, bool &value) = 0;

	// Whether ReadBinaryBlob can succeed.
	virtual bool HasBinarySupport() const;

	// Replaces the content with the document at that path and returns to the root.
	virtual bool Load(const char *path) = 0;

	// Enters the first child scope of that name. On false the reader is where it started.
	bool EnterScope(const char *name) const;
	// Enters each '/'-separated component in turn ("a//b" has an empty middle name, a single
	// trailing '/' adds nothing, "" enters nothing). On false the reader is where it started.
	bool EnterScopeMultiple(const char *path) const;
	// ExitScope count times; false at the first failure (the scopes left before it stay left).
	bool ExitScopeMultiple(unsigned int count) const;
	// The number of child scopes of the current scope, or of those carrying that name. The reader
	// ends where it started.
	unsigned int GetChildCount(const char *name = nullptr) const;
	// Whether the current scope holds a value of that name, of any kind: tells a value that is
	// absent from one that is there but cannot be read as asked. By default, whether any read of
	// it succeeds.
	virtual bool HasValue(const char *name);

	// Narrow reads: false, with the output unchanged, when the stored value does not fit.
	bool ReadByte(const char *name, char &value);
	bool ReadUnsignedByte(const char *name, unsigned char &value);
	bool ReadShort(const char *name, short &value);
	bool ReadUnsignedShort(const char *name, unsigned short &value);

private:
	string in_place_scratch_;
};

} // namespace vx
