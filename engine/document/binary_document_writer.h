#pragma once

#include "engine/document/document_writer.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <cstddef>
#include <cstdint>

namespace vx {

class BinaryBlob;

// Builds an NBIN image in memory: the body grows as elements are written and each scope's size
// is patched in place when it is left, so saving needs no second pass. A write that fails leaves
// no trace of its element, so the image always parses.
class BinaryDocumentWriter : public IDocumentWriter {
public:
	BinaryDocumentWriter();
	~BinaryDocumentWriter() override;
	BinaryDocumentWriter(const BinaryDocumentWriter &) = delete;
	BinaryDocumentWriter &operator=(const BinaryDocumentWriter &) = delete;

	bool EnterScope(const char *name) override;
	bool ExitScope() const override;

	bool WriteBinaryBlob(const char *name, const BinaryBlob &value) override;
	bool WriteString(const char *name, const string &value) override;
	bool WriteFloat(const char *name, float value) override;
	bool WriteUnsignedInt(const char *name, unsigned int value) override;
	bool WriteInt(const char *name, int value) override;
	bool WriteBool(const char *name, bool value) override;
	bool WriteBytes(const char *name, const void *data, uint64_t size);
	// Adds a blob element of that size and gives where its bytes go, for the caller to fill before
	// the next write; null (nothing added) when it cannot. Spares a copy of bytes made on the fly.
	char *AppendBytes(const char *name, uint64_t size);
	// Room for that many more body bytes at once, for a caller that knows about what it will write:
	// the buffer then grows once instead of being copied over as it doubles. False when it cannot.
	bool Reserve(uint64_t bytes) { return ReserveBody(bytes); }

	bool HasBinarySupport() const override { return true; }

	bool Save(const char *path) const override;
	// The image gathered in the body's own buffer, which the file takes over where it can.
	bool SaveFinal(const char *path) override;
	// Appends the image at the blob's cursor; false when the blob cannot grow.
	bool Save(BinaryBlob &blob) const;

	// The image's size in bytes, and the image itself written to out (which holds that many).
	uint64_t GetImageSize() const;
	void CopyImage(char *out) const;

	uint32_t GetDictionarySize() const { return strings; }

private:
	struct OpenScope {
		uint64_t start;      // the element's first byte
		uint64_t size_field; // its 4-byte size
	};
	struct StringKey {
		uint32_t offset; // into the dictionary bytes
		uint32_t length;
		uint32_t hash;
	};
	// What a failed write returns the dictionary to. Writes reserve all their room before
	// appending, so the body never holds part of an element.
	struct Mark {
		uint32_t strings;
		uint32_t dictionary_length;
	};

	// The dictionary index of the text, added when new; -1 (logged) when the dictionary is full.
	int32_t WriteName(const char *text);
	int32_t FindString(const char *text, uint32_t length, uint32_t hash) const;
	bool AddString(const char *text, uint32_t length, uint32_t hash);
	bool RehashStrings(uint32_t slot_count);
	// Room for count more body bytes, then for the blob bytes after them, which grow the body by
	// their own size at once.
	bool ReserveBody(uint64_t count, uint64_t blob_bytes = 0);
	void Append(const void *data, uint64_t count);
	bool WriteElement(const char *name, uint8_t type, const void *payload, uint32_t size);
	Mark GetMark() const { return {strings, dictionary_length}; }
	bool Rollback(const Mark &mark);
	// Back to a new writer's state, buffers freed.
	void Clear();

	mutable array_list<OpenScope> scopes;

	// The body sits after room for the header, so that saving writes the header and the body from
	// one buffer, in one piece.
	char *Body() const;
	uint64_t image_capacity = 0;
	char *image = nullptr;
	uint64_t body_length = 0;

	// The dictionary as it is saved: strings one after another, each with its 0 byte.
	char *dictionary = nullptr;
	uint32_t dictionary_capacity = 0;
	uint32_t dictionary_length = 0;
	uint32_t strings = 0;
	StringKey *keys = nullptr; // one per string, in index order
	uint32_t key_capacity = 0;
	// Open addressing over the strings: slot holds index + 1, 0 when free.
	uint32_t *slots = nullptr;
	uint32_t slot_count = 0;
};

} // namespace vx
