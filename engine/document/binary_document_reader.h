#pragma once

#include "engine/document/document_reader.h"
#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx {

class BinaryBlob;

// Reads an NBIN image: the whole image is checked and parsed into an element table at load, and
// reads then point into the image instead of copying. An image that is cut short, or whose sizes
// overrun their scope, is refused as a whole.
class BinaryDocumentReader : public IDocumentReader {
public:
	BinaryDocumentReader();
	~BinaryDocumentReader() override;
	BinaryDocumentReader(const BinaryDocumentReader &) = delete;
	BinaryDocumentReader &operator=(const BinaryDocumentReader &) = delete;

	string GetScopeName() const override;
	bool EnterFirstChild() const override;
	bool EnterSibling() const override;
	bool ExitScope() const override;

	// Appends the blob element's bytes at the blob's cursor, then moves the cursor to 0.
	bool ReadBinaryBlob(const char *name, BinaryBlob &value) override;
	bool ReadString(const char *name, string &value) override;
	bool ReadFloat(const char *name, float &value) override;
	bool ReadUnsignedInt(const char *name, unsigned int &value) override;
	bool ReadInt(const char *name, int &value) override;
	bool ReadBool(const char *name, bool &value) override;
	// The blob element's bytes, pointing into the image; false for any other kind.
	bool ReadBytes(const char *name, const char *&data, uint32_t &size) const;

	bool HasBinarySupport() const override { return true; }

	bool Load(const char *path) override;
	// Copies all of the blob's data as the new image, whatever its cursor, and parses it.
	bool Load(const BinaryBlob &blob);
	// Copies the bytes as the new image and parses it.
	bool Load(const void *data, uint64_t size);

private:
	// One element of the image. The children of a scope are the elements after it up to its end;
	// a value's end is the element after it, so end also steps over a whole scope.
	struct Element {
		uint32_t payload; // offset in the image
		uint32_t size;    // payload bytes
		uint32_t end;
		uint16_t name; // dictionary index as stored
		uint16_t key;  // the same text always has the same key
		uint8_t type;
		// A scope of many children, looked up through a sorted index of their names.
		bool large;
		// A large scope whose children all have different names: the element after the last one
		// found is tried first, since whatever it holds is the only element of its name.
		bool unique_names;
	};
	// The key of a name that is not in the dictionary: only the empty name can be, since a name
	// index outside the dictionary reads as the empty name.
	static constexpr uint16_t missing_key = 0xFFFF;

	void Clear();
	bool Parse();
	bool IndexDictionary(uint32_t start);
	// Gives every dictionary string the index of its first copy as key, and fills the name table.
	bool KeyDictionary();
	// The key of that text; -1 when no element can carry the name.
	int32_t FindKey(const char *name) const;
	bool AddElement(const Element &element);
	// Marks the large scopes (and the root), and those whose children all have different names.
	bool MarkLargeScopes();
	// The children's keys with their elements, sorted; empty for a small scope.
	std::vector<std::pair<uint16_t, uint32_t>> SortedChildren(int64_t scope) const;
	int64_t FindInLargeScope(int64_t scope, uint16_t key) const;
	// The dictionary string, empty when the index lies outside the dictionary.
	const char *String(uint16_t index, uint32_t &length) const;
	// The first element of that name in the current scope, whatever its kind; -1 when none.
	int64_t FindValue(const char *name) const;
	// The payload of the first element of that name when it has this type, else null.
	const char *FindPayload(const char *name, uint8_t type) const;
	uint32_t ChildrenEnd(int64_t scope) const;
	// The innermost entered scope; -1 at the root.
	int64_t Current() const { return scopes.empty() ? -1 : int64_t(scopes[scopes.size() - 1]); }

	ByteArray image;
	// Start of each string in the image; one more entry marks the dictionary's end.
	array<uint32_t> string_starts;
	uint32_t string_count = 0;
	array<uint16_t> string_keys;
	// Open addressing over the strings by text: slot holds index + 1, 0 when free.
	array<uint32_t> name_slots;
	uint16_t empty_key = missing_key;
	Element *elements = nullptr;
	uint32_t element_count = 0;
	uint32_t element_capacity = 0;
	mutable array_list<uint32_t> scopes;
	bool root_large = false;
	bool root_unique_names = false;
	// Where the last lookup found its element, and in which scope: reading a scope's values in
	// their order then costs one step each, without any index.
	mutable int64_t lookup_scope = -2;
	mutable uint32_t lookup_found = 0;
	// The sorted children of each large scope read out of order, made at its first such read.
	mutable std::unordered_map<int64_t, std::vector<std::pair<uint16_t, uint32_t>>> sorted_children;
};

} // namespace vx
