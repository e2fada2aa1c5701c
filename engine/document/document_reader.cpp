/*
 * Supplies the reader operations that can be built from the few primitives a format must
 * implement. Scope searches and counts step through the children with EnterFirstChild and
 * EnterSibling, and rely on the latter falling back to the parent to restore the position. Narrow
 * integer reads go through the wide reads and a range check, so a format need not provide them.
 */
#include "engine/document/document_reader.h"

#include "engine/document/scope_path.h"
#include "engine/foundation/binary_blob.h"

#include <limits>

namespace vx {

// A format with blobs overrides this together with HasBinarySupport, since HasValue asks that
// first.
bool IDocumentReader::ReadBinaryBlob(const char *, BinaryBlob &) { return false; }

const char *IDocumentReader::GetScopeNameText(string &scratch) const {
	scratch = GetScopeName();
	return scratch.text();
}

bool IDocumentReader::ReadStringText(const char *name, const char *&text, string &scratch) {
	if (!ReadString(name, scratch))
		return false;
	text = scratch.c_str();
	return true;
}

// The scratch member is shared between calls, so a second read overwrites the text the first one
// returned.
bool IDocumentReader::ReadStringInPlace(const char *name, const char *&text) {
	return ReadStringText(name, text, in_place_scratch_);
}

bool IDocumentReader::HasBinarySupport() const { return false; }

bool IDocumentReader::EnterScope(const char *name) const {
	if (!EnterFirstChild())
		return false;
	string scratch;
	do {
		if (IsScopeName(GetScopeNameText(scratch), name))
			return true;
	} while (EnterSibling());
	// The last EnterSibling has already left the reader in the parent, so no ExitScope is needed
	// here.
	return false;
}

bool IDocumentReader::HasValue(const char *name) {
	string text;
	float real = 0;
	int whole = 0;
	unsigned int count = 0;
	bool flag = false;
	BinaryBlob blob;
	// Tries one kind after another until a read succeeds; the values themselves are thrown away.
	return ReadString(name, text) || ReadFloat(name, real) || ReadInt(name, whole) || ReadUnsignedInt(name, count) ||
	       ReadBool(name, flag) || (HasBinarySupport() && ReadBinaryBlob(name, blob));
}

bool IDocumentReader::EnterScopeMultiple(const char *path) const { return EnterScopes(*this, path); }

bool IDocumentReader::ExitScopeMultiple(unsigned int count) const { return ExitScopes(*this, count); }

unsigned int IDocumentReader::GetChildCount(const char *name) const {
	unsigned int count = 0;
	if (!EnterFirstChild())
		return 0;
	string scratch;
	do {
		if (name == nullptr || IsScopeName(GetScopeNameText(scratch), name))
			++count;
	} while (EnterSibling());
	return count;
}

namespace {

// Reads the wide value and stores it only when it fits the narrow type.
template <typename Narrow, typename Wide>
bool ReadNarrow(IDocumentReader &reader, bool (IDocumentReader::*read)(const char *, Wide &), const char *name,
                Narrow &value) {
	Wide wide = 0;
	if (!(reader.*read)(name, wide))
		return false;
	// Compared in the wide type, before the cast could wrap: for an unsigned byte, 300 exceeds 255
	// and fails, while 255 is stored.
	if (wide < static_cast<Wide>(std::numeric_limits<Narrow>::min()) ||
	    wide > static_cast<Wide>(std::numeric_limits<Narrow>::max()))
		return false;
	value = static_cast<Narrow>(wide);
	return true;
}

} // namespace

bool IDocumentReader::ReadByte(const char *name, char &value) {
	return ReadNarrow(*this, &IDocumentReader::ReadInt, name, value);
}

bool IDocumentReader::ReadUnsignedByte(const char *name, unsigned char &value) {
	return ReadNarrow(*this, &IDocumentReader::ReadUnsignedInt, name, value);
}

bool IDocumentReader::ReadShort(const char *name, short &value) {
	return ReadNarrow(*this, &IDocumentReader::ReadInt, name, value);
}

bool IDocumentReader::ReadUnsignedShort(const char *name, unsigned short &value) {
	return ReadNarrow(*this, &IDocumentReader::ReadUnsignedInt, name, value);
}

} // namespace vx
