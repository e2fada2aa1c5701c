#pragma once

#include "engine/document/document_reader.h"
#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

#include <cstdint>
#include <unordered_map>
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
	// Points into the image's dictionary.
	const char *GetScopeNameText(string &scratch) const override;
	bool EnterFirstChild() const override;
	bool EnterSibling() const override;
	bool ExitScope() const override;

	// Appends the blob element's bytes at the blob's cursor, then moves the cursor to 0.
	bool ReadBinaryBlob(const char *name, BinaryBlob &value) override;
	bool ReadString(const char *name, string &value) override;
	// Points into the image's dictionary, whose strings end with their 0 byte.
	bool ReadStringText(const char *name, const char *&text, string &scratch) override;
	bool ReadStringInPlace(const char *name, const char *&text) override;
	bool ReadFloat(const char *name, float &value) override;
	bool ReadUnsignedInt(const char *name, unsigned int &value) override;
	bool ReadInt(const char *name, int &value) override;
	bool ReadBool(const char *name, bool &value) override;
	bool HasValue(const char *name) override;
	// The blob element's bytes, pointing into the image; false for any other kind.
	bool ReadBytes(const char *name, const char *&data, uint32_t &size) const;

	bool HasBinarySupport() const override { return true; }

	bool Load(const char *path) override;
	// Copies all of the blob's data as the new image, whatever its cursor, and parses it.
	bool Load(const BinaryBlob &blob);
	// Copies the bytes as the new image and parses it.
	bool Load(const void *data, uint64_t size);

private:
	// Elements are known by their index in the image's order: the children of a scope are the
	// elements after it up to its end, and a value's end is the element after it, so the end also
	// steps over a whole scope. The table keeps only where each element starts in the image; its
	// name, kind and payload are read there. Once parsed, a scope's size field in this private copy
	// of the image holds the scope's end instead, with the large-scope bit when it has many
	// children, so that the table needs nothing more.
	static constexpr uint32_t large_scope_bit = 0x80000000u; // ends stay below: elements take 3 bytes
	// A scope of many children, looked up through its children sorted by name. Made at the first
	// lookup in the scope.
	struct LargeScope {
		// All children have different names: the element after the last one found is tried first,
		// since whatever it holds is the only element of its name.
		bool unique_names = false;
		bool classified = false; // unique_names is known
		// The children ordered by key, then index: their keys, searched in one small array, and
		// alongside each its distance from the first child, in 16 bits when the scope's elements
		// allow (near) and else in 32 (far). Made at the first read out of order.
		std::vector<uint16_t> sorted_keys;
		std::vector<uint16_t> near;
		std::vector<uint32_t> far;
	};
	// The key of a name that is not in the dictionary: only the empty name can be, since a name
	// index outside the dictionary reads as the empty name.
	static constexpr uint16_t missing_key = 0xFFFF;

	void Clear();
	bool Parse();
	bool IndexDictionary(uint32_t start);
	// Gives every string that names an element the index of its first copy among them as key, and
	// fills the name table with them: only names are looked up.
	bool KeyDictionary();
	// The elements of the body, which ends there.
	bool ParseElements(uint32_t body_end);
	// The key of that text; -1 when no element can carry the name.
	int32_t FindKey(const char *name) const;
	// The same through the name table, for a name other than the last one found.
	int32_t HashedKey(const char *name) const;
	// Whether the scope (-1: the root) has many children, which are then looked up through an index.
	bool IsLarge(int64_t scope) const;
	// The children in key order; empty for a small scope.
	std::vector<uint32_t> SortedChildren(int64_t scope) const;
	int64_t FindInLargeScope(int64_t scope, uint16_t key) const;
	// The dictionary string, empty when the index lies outside the dictionary.
	const char *String(uint16_t index, uint32_t &length) const;
	// The first element of that name in the current scope, whatever its kind; -1 when none.
	int64_t FindValue(const char *name) const;
	// The payload of the first element of that name when it has this type, else null.
	const char *FindPayload(const char *name, uint8_t type) const;
	uint32_t ChildrenEnd(int64_t scope) const;
	// The innermost entered scope; -1 at the root.
	int64_t Current() const { return depth ? int64_t(scopes[depth - 1]) : -1; }

	const char *Head(uint32_t element) const { return image.data() + offsets[element]; }
	uint16_t NameOf(uint32_t element) const;
	uint8_t TypeOf(uint32_t element) const { return uint8_t(Head(element)[2]); }
	uint16_t KeyOf(uint32_t element) const;
	uint32_t EndOf(uint32_t element) const;
	// EndOf for an element known to be a scope.
	uint32_t ScopeEnd(uint32_t scope) const;
	const char *PayloadOf(uint32_t element) const;

	ByteArray image;
	// Start of each string in the image; one more entry marks the dictionary's end.
	array<uint32_t> string_starts;
	uint32_t string_count = 0;
	// Each element name's key (by string index); empty when no name text is held twice (a name's key
	// is then its index).
	array<uint16_t> string_keys;
	// Open addressing over the element names by text: slot holds index + 1, 0 when free.
	array<uint16_t> name_slots;
	uint16_t empty_key = missing_key;
	bool root_large = false;
	uint32_t *offsets = nullptr; // where each element's head starts in the image
	uint32_t element_count = 0;
	uint32_t element_capacity = 0;
	// The entered scopes, innermost last, in the first depth entries.
	mutable array<uint32_t> scopes;
	mutable uint32_t depth = 0;
	// By scope element, the root under -1: the large scopes looked up so far.
	mutable std::unordered_map<int64_t, LargeScope> large_scopes;
	// Where the last lookup found its element, and in which scope: reading a scope's values in
	// their order then costs one step each, without any index.
	mutable int64_t lookup_scope = -2;
	// The key the last name lookup found (-1: none), tried first by the next.
	mutable int32_t last_key = -1;
	mutable const char *last_text = nullptr; // its text in the dictionary
	mutable uint32_t last_length = 0;
	mutable uint32_t lookup_found = 0;
	// The keys of recent names (-1 for a name the document lacks), by where the caller keeps the
	// name's text and checked against a copy of it: callers such as the reflection read a type's
	// fields, names that stay put, in every scope, and many are missing from the document.
	struct NameMemo {
		const char *pointer = nullptr;
		int32_t key = -1;
		char text[20] = {};
	};
	static constexpr uint32_t name_memo_count = 64;
	mutable NameMemo name_memos[name_memo_count];
};

} // namespace vx
