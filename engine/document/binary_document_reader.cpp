#include "engine/document/binary_document_reader.h"

#include "engine/document/binary_document_layout.h"
#include "engine/document/document_file.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

template <typename T> T Get(const char *at) {
	T value;
	std::memcpy(&value, at, sizeof(T));
	return value;
}

uint32_t HashText(const char *text, size_t length) {
	uint32_t hash = 2166136261u;
	for (size_t i = 0; i < length; ++i)
		hash = (hash ^ uint8_t(text[i])) * 16777619u;
	return hash;
}

// Names are short: a plain loop beats a call to memcmp.
bool SameBytes(const char *a, const char *b, uint32_t length) {
	for (uint32_t i = 0; i < length; ++i)
		if (a[i] != b[i])
			return false;
	return true;
}

// Whether a name equals a dictionary string of that length. A short string is compared in place,
// without a call; a longer one in its first two bytes in place (most other names differ there) and
// by strcmp for the rest. The name is not read past the first byte where the texts differ or end.
inline bool SameName(const char *known, uint32_t known_length, const char *name) {
	if (known_length < 8) {
		for (int i = 0; i < 8; ++i) {
			if (known[i] != name[i])
				return false;
			if (known[i] == 0)
				return true;
		}
	}
	return known[0] == name[0] && known[1] == name[1] && std::strcmp(known + 2, name + 2) == 0;
}

// Calls found(offset) for each 0 byte of bytes[from, to) in order, until it answers false.
template <class Found> void EachZeroByte(const char *bytes, uint32_t from, uint32_t to, Found found) {
	uint32_t i = from;
#if defined(__SSE2__)
	// Sixteen bytes at a time: a dictionary is mostly text between its 0 bytes.
	const __m128i zero = _mm_setzero_si128();
	for (; to - i >= 16; i += 16) {
		const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
		for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero))); mask; mask &= mask - 1)
			if (!found(i + uint32_t(__builtin_ctz(mask))))
				return;
	}
#endif
	for (; i < to; ++i)
		if (bytes[i] == 0 && !found(i))
			return;
}

// By element type, the size of the payload after the head, or sized_payload when the payload
// starts with its own 32-bit size; unknown kinds carry no payload.
constexpr uint8_t sized_payload = 0xFF;
constexpr struct PayloadSizes {
	uint8_t size[256] = {};
	constexpr PayloadSizes() {
		size[nbin::TypeScope] = sized_payload;
		size[nbin::TypeBool] = 1;
		size[nbin::TypeInt] = 4;
		size[nbin::TypeUnsignedInt] = 4;
		size[nbin::TypeFloat] = 4;
		size[nbin::TypeString] = 2;
		size[nbin::TypeBlob] = sized_payload;
	}
	uint8_t operator[](uint8_t type) const { return size[type]; }
} payload_sizes;

// Small scopes are walked: an index would cost more than it saves.
constexpr uint32_t large_from = 16;

// A scope being parsed: where its size field is (0 for the root), the end of its bytes and its
// children so far.
struct OpenRange {
	uint32_t field;
	uint32_t children;
	uint64_t end;
};

// Element starts go into a table with room for every element the body can hold (each takes at
// least a head's bytes), without checks.
struct TableWithRoom {
	uint32_t *first;
	uint32_t *next;
	bool Add(uint32_t at) {
		*next++ = at;
		return true;
	}
	uint32_t Count() const { return uint32_t(next - first); }
};

// Element starts go into a table that doubles as it fills.
struct GrowingTable {
	uint32_t *table;
	uint32_t count;
	uint32_t capacity;
	bool Add(uint32_t at) {
		if (count == capacity && !Grow())
			return false;
		table[count++] = at;
		return true;
	}
	uint32_t Count() const { return count; }
	bool Grow() {
		const uint64_t grown_capacity = capacity ? uint64_t(capacity) * 2 : 64;
		if (grown_capacity > UINT32_MAX)
			return false;
		auto *grown = static_cast<uint32_t *>(std::realloc(table, grown_capacity * sizeof(uint32_t)));
		if (!grown)
			return false;
		table = grown;
		capacity = uint32_t(grown_capacity);
		return true;
	}
};

// Walks the elements of the body, which ends there, adding each start to the table in order.
// Once a scope is walked its size field holds its end (the element count after its last
// descendant), with the large-scope bit when it has many children. False when an element does not
// fit its scope or the table cannot grow. Iterative, so that deeply nested scopes cannot exhaust
// the stack: the scopes around the one being walked wait in a list, and that one is kept in locals.
template <class Table>
bool WalkElements(char *bytes, uint32_t body_end, uint32_t large_bit, Table &table, bool &root_large) {
	array<OpenRange> open;
	uint32_t nesting = 0;
	if (!open.resize(16))
		return false;
	uint32_t field = 0; // the root's
	uint32_t children = 0;
	uint64_t end = body_end;
	uint64_t at = nbin::header_size;
	for (;;) {
		if (at == end) {
			const bool large = children >= large_from;
			if (!field) {
				root_large = large;
				return true;
			}
			const uint32_t scope_end = table.Count() | (large ? large_bit : 0);
			std::memcpy(bytes + field, &scope_end, 4);
			const OpenRange &parent = open[--nesting];
			field = parent.field;
			children = parent.children;
			end = parent.end;
			continue;
		}
		if (end - at < nbin::element_head_size)
			return false;
		const uint8_t type = uint8_t(bytes[at + 2]);
		uint64_t next = at + nbin::element_head_size;
		uint64_t size = payload_sizes[type];
		if (size == sized_payload) {
			if (end - next < 4)
				return false;
			size = Get<uint32_t>(bytes + next);
			next += 4;
		}
		if (end - next < size || !table.Add(uint32_t(at)))
			return false;
		++children;
		if (type == nbin::TypeScope) {
			if (nesting == open.count() && !open.resize(open.count() * 2))
				return false;
			open[nesting++] = {field, children, end};
			field = uint32_t(at + nbin::element_head_size);
			children = 0;
			end = next + size;
			at = next;
		} else {
			at = next + size;
		}
	}
}

} // namespace

// Lookups, defined first so that the reads can inline them.
inline uint16_t BinaryDocumentReader::NameOf(uint32_t element) const { return Get<uint16_t>(Head(element)); }

inline uint16_t BinaryDocumentReader::KeyOf(uint32_t element) const {
	const uint16_t name = NameOf(element);
	if (name >= string_count)
		return empty_key;
	return string_keys.count() ? string_keys[name] : name;
}

inline uint32_t BinaryDocumentReader::EndOf(uint32_t element) const {
	return TypeOf(element) == nbin::TypeScope
	           ? Get<uint32_t>(Head(element) + nbin::element_head_size) & ~large_scope_bit
	           : element + 1;
}

inline uint32_t BinaryDocumentReader::ScopeEnd(uint32_t scope) const {
	return Get<uint32_t>(Head(scope) + nbin::element_head_size) & ~large_scope_bit;
}

inline bool BinaryDocumentReader::IsLarge(int64_t scope) const {
	return scope < 0 ? root_large
	                 : (Get<uint32_t>(Head(uint32_t(scope)) + nbin::element_head_size) & large_scope_bit) != 0;
}

inline const char *BinaryDocumentReader::PayloadOf(uint32_t element) const {
	const uint8_t type = TypeOf(element);
	const bool sized = type == nbin::TypeScope || type == nbin::TypeBlob;
	return Head(element) + nbin::element_head_size + (sized ? 4 : 0);
}

inline int32_t BinaryDocumentReader::FindKey(const char *name) const {
	if (!name[0])
		return empty_key;
	// One name read in many scopes in turn is compared with the last one found, without hashing
	// (dictionary strings end with their 0 byte). Most other names differ in their first bytes.
	if (last_key >= 0 && SameName(last_text, last_length, name))
		return last_key;
	NameMemo &memo = name_memos[(reinterpret_cast<uintptr_t>(name) >> 3) % name_memo_count];
	if (memo.pointer == name) {
		// The copy ends with its 0 byte within the array: the loop stops at the first difference.
		for (uint32_t i = 0; memo.text[i] == name[i]; ++i)
			if (name[i] == 0) {
				if (memo.key >= 0) {
					last_key = memo.key;
					last_text = String(uint16_t(memo.key), last_length);
				}
				return memo.key;
			}
	}
	const int32_t key = HashedKey(name);
	uint32_t length = 0;
	while (length < sizeof memo.text && name[length] != 0)
		++length;
	if (length < sizeof memo.text) {
		memo.pointer = name;
		memo.key = key;
		std::memcpy(memo.text, name, length + 1);
	}
	return key;
}

int32_t BinaryDocumentReader::HashedKey(const char *name) const {
	if (!string_count)
		return -1;
	const size_t length = std::strlen(name);
	const uint32_t mask = name_slots.count() - 1;
	for (uint32_t slot = HashText(name, length) & mask; name_slots[slot]; slot = (slot + 1) & mask) {
		uint32_t other_length = 0;
		const char *other = String(uint16_t(name_slots[slot] - 1), other_length);
		if (other_length == length && SameBytes(other, name, uint32_t(length))) {
			last_key = int32_t(name_slots[slot] - 1);
			last_text = other;
			last_length = other_length;
			return last_key;
		}
	}
	return -1;
}

inline const char *BinaryDocumentReader::String(uint16_t index, uint32_t &length) const {
	if (index >= string_count) {
		length = 0;
		return "";
	}
	length = string_starts[index + 1] - string_starts[index] - 1;
	return image.data() + string_starts[index];
}

inline uint32_t BinaryDocumentReader::ChildrenEnd(int64_t scope) const {
	return scope < 0 ? element_count : ScopeEnd(uint32_t(scope));
}

inline int64_t BinaryDocumentReader::FindValue(const char *name) const {
	const int32_t key = FindKey(text_or_empty(name));
	if (key < 0)
		return -1;
	const int64_t scope = Current();
	// The scope's end field holds its children's end and whether it is large.
	const uint32_t field = scope < 0 ? element_count | (root_large ? large_scope_bit : 0)
	                                 : Get<uint32_t>(Head(uint32_t(scope)) + nbin::element_head_size);
	if (field & large_scope_bit)
		return FindInLargeScope(scope, uint16_t(key));
	for (uint32_t i = uint32_t(scope + 1), end = field; i < end; i = EndOf(i))
		if (KeyOf(i) == uint16_t(key))
			return i;
	return -1;
}

int64_t BinaryDocumentReader::FindInLargeScope(int64_t scope, uint16_t key) const {
	LargeScope &index = large_scopes[scope];
	const LargeScope &large = index;
	if (!index.classified) {
		std::vector<uint16_t> keys;
		for (uint32_t i = uint32_t(scope + 1), end = ChildrenEnd(scope); i < end; i = EndOf(i))
			keys.push_back(KeyOf(i));
		std::sort(keys.begin(), keys.end());
		index.unique_names = std::adjacent_find(keys.begin(), keys.end()) == keys.end();
		index.classified = true;
	}
	// Reading in order, from the first child on and again, never needs the sorted index.
	if (large.unique_names) {
		const uint32_t first = uint32_t(scope + 1), end = ChildrenEnd(scope);
		const uint32_t next = lookup_scope == scope ? EndOf(lookup_found) : first;
		for (uint32_t candidate : {next, first}) {
			if (candidate < end && KeyOf(candidate) == key) {
				lookup_scope = scope;
				lookup_found = candidate;
				return candidate;
			}
		}
	}
	const uint32_t first = uint32_t(scope + 1);
	const bool near = ChildrenEnd(scope) - first <= 0x10000;
	if (index.sorted_keys.empty()) {
		const std::vector<uint32_t> sorted = SortedChildren(scope);
		index.sorted_keys.resize(sorted.size());
		(near ? index.near.resize(sorted.size()) : index.far.resize(sorted.size()));
		for (size_t i = 0; i < sorted.size(); ++i) {
			index.sorted_keys[i] = KeyOf(sorted[i]);
			if (near)
				index.near[i] = uint16_t(sorted[i] - first);
			else
				index.far[i] = sorted[i] - first;
		}
	}
	// The first of a name has the lowest element index: it sorts first among its equals.
	const auto found = std::lower_bound(index.sorted_keys.begin(), index.sorted_keys.end(), key);
	if (found == index.sorted_keys.end() || *found != key)
		return -1;
	const size_t at = size_t(found - index.sorted_keys.begin());
	lookup_scope = scope;
	lookup_found = first + (near ? uint32_t(index.near[at]) : index.far[at]);
	return lookup_found;
}

std::vector<uint32_t> BinaryDocumentReader::SortedChildren(int64_t scope) const {
	std::vector<uint32_t> children;
	for (uint32_t i = uint32_t(scope + 1), end = ChildrenEnd(scope); i < end; i = EndOf(i))
		children.push_back(i);
	std::sort(children.begin(), children.end(), [this](uint32_t a, uint32_t b) {
		const uint16_t key_a = KeyOf(a), key_b = KeyOf(b);
		return key_a != key_b ? key_a < key_b : a < b;
	});
	return children;
}

inline const char *BinaryDocumentReader::FindPayload(const char *name, uint8_t type) const {
	int64_t found = FindValue(name);
	if (found < 0 || TypeOf(uint32_t(found)) != type)
		return nullptr;
	return PayloadOf(uint32_t(found));
}

BinaryDocumentReader::BinaryDocumentReader() = default;

BinaryDocumentReader::~BinaryDocumentReader() { std::free(offsets); }

void BinaryDocumentReader::Clear() {
	image = ByteArray();
	string_starts = array<uint32_t>();
	string_count = 0;
	string_keys = array<uint16_t>();
	name_slots = array<uint16_t>();
	empty_key = missing_key;
	element_count = 0;
	depth = 0;
	large_scopes.clear();
	root_large = false;
	last_key = -1;
	lookup_scope = -2;
	for (NameMemo &memo : name_memos)
		memo = NameMemo();
}

bool BinaryDocumentReader::Load(const char *path) {
	Clear();
	if (!LoadDocumentFile(path, image)) {
		Clear();
		return false;
	}
	return Parse();
}

bool BinaryDocumentReader::Load(const void *data, uint64_t size) {
	Clear();
	if (size > UINT32_MAX || !image.resize(uint32_t(size)))
		return false;
	if (size)
		std::memcpy(image.data(), data, size);
	return Parse();
}

bool BinaryDocumentReader::Load(const BinaryBlob &blob) { return Load(blob.GetData(), blob.GetDataSize()); }

bool BinaryDocumentReader::Parse() {
	if (!(image.count() >= nbin::header_size && std::memcmp(image.data(), nbin::magic, 4) == 0)) {
		Clear();
		return false;
	}
	uint64_t body_end = nbin::header_size + uint64_t(Get<uint32_t>(image.data() + 4));
	if (body_end > image.count() || !IndexDictionary(uint32_t(body_end))) {
		Clear();
		return false;
	}
	if (!ParseElements(uint32_t(body_end)) || !KeyDictionary()) {
		Clear();
		return false;
	}
	// The table ends at the element count: growth by doubling leaves up to as much again unused.
	if (element_count && element_count < element_capacity) {
		if (uint32_t *fitted = static_cast<uint32_t *>(std::realloc(offsets, element_count * sizeof(uint32_t)))) {
			offsets = fitted;
			element_capacity = element_count;
		}
	}
	return true;
}

bool BinaryDocumentReader::ParseElements(uint32_t body_end) {
	// Up to this many, the table is made large enough for every element the body can hold before
	// the walk, so that the walk need not check its room; it is fitted to the count afterwards. A
	// table of at most 64 KB comes from the heap, without a mapping of its own.
	constexpr uint64_t room_for_all_up_to = 1u << 14;
	const uint64_t most = (uint64_t(body_end) - nbin::header_size) / nbin::element_head_size;
	if (most <= room_for_all_up_to) {
		if (most > element_capacity) {
			auto *room = static_cast<uint32_t *>(std::realloc(offsets, size_t(most) * sizeof(uint32_t)));
			if (!room)
				return false;
			offsets = room;
			element_capacity = uint32_t(most);
		}
		TableWithRoom table{offsets, offsets};
		const bool walked = WalkElements(image.data(), body_end, large_scope_bit, table, root_large);
		element_count = table.Count();
		return walked;
	}
	GrowingTable table{offsets, element_count, element_capacity};
	const bool walked = WalkElements(image.data(), body_end, large_scope_bit, table, root_large);
	offsets = table.table;
	element_count = table.count;
	element_capacity = table.capacity;
	return walked;
}

bool BinaryDocumentReader::IndexDictionary(uint32_t start) {
	const uint32_t end = image.count();
	const char *bytes = image.data();
	// Only a document without elements may go without dictionary.
	if (start == end)
		return start == nbin::header_size;
	if (bytes[end - 1] != 0)
		return false;
	// One pass: the table is sized for strings of about eight bytes, at most 64 KB at first, and
	// doubles past that.
	if (!string_starts.resize(std::min<uint32_t>((end - start) / 8 + 2, 1u << 14)))
		return false;
	// The table and its room in locals: its stores could otherwise alias them.
	uint32_t *starts = string_starts.data();
	uint32_t room = string_starts.count();
	uint32_t index = 0;
	bool too_many = false, refused = false;
	starts[index++] = start;
	EachZeroByte(bytes, start, end, [&](uint32_t at) {
		if (index == room) {
			// Each 0 byte ends a string: one more would be past what a name index reaches.
			if (index > nbin::max_dictionary_strings) {
				too_many = true;
				return false;
			}
			if (!string_starts.resize(std::min<uint32_t>(index * 2, nbin::max_dictionary_strings + 1))) {
				refused = true;
				return false;
			}
			starts = string_starts.data();
			room = string_starts.count();
		}
		starts[index++] = at + 1;
		return true;
	});
	if (too_many) {
		error("String dictionary too large to load");
		return false;
	}
	if (refused)
		return false;
	string_count = index - 1;
	return true;
}

bool BinaryDocumentReader::KeyDictionary() {
	if (!string_count)
		return true;
	// Which strings name elements, with one more entry for names outside the dictionary.
	array<uint8_t> named;
	if (!named.resize(string_count + 1))
		return false;
	std::memset(named.data(), 0, string_count + 1);
	// In locals: the marks could otherwise alias the members.
	const char *bytes = image.data();
	const uint32_t *table = offsets, elements = element_count, strings = string_count;
	for (uint32_t i = 0; i < elements; ++i) {
		const uint16_t name = Get<uint16_t>(bytes + table[i]);
		named[name < strings ? name : strings] = 1;
	}
	uint32_t name_count = 0;
	for (uint32_t i = 0; i < string_count; ++i)
		name_count += named[i];
	// At most three slots in four taken, so that a missing name ends its probe soon.
	uint32_t slot_count = 16;
	while (slot_count * 3 < name_count * 4)
		slot_count *= 2;
	if (!name_slots.resize(slot_count))
		return false;
	for (uint16_t &slot : name_slots)
		slot = 0;
	bool repeated = false;
	for (uint32_t i = 0; i < string_count; ++i) {
		// Most strings of a document are values, which are never looked up by text.
		if (!named[i])
			continue;
		uint32_t length = 0;
		const char *text = String(uint16_t(i), length);
		uint32_t slot = HashText(text, length) & (slot_count - 1);
		uint16_t key = uint16_t(i);
		for (; name_slots[slot]; slot = (slot + 1) & (slot_count - 1)) {
			uint32_t other_length = 0;
			const char *other = String(uint16_t(name_slots[slot] - 1), other_length);
			if (other_length == length && std::memcmp(other, text, length) == 0) {
				key = uint16_t(name_slots[slot] - 1);
				break;
			}
		}
		// Keys are kept only once a name repeats; until then every key is its string's index.
		if (key != i && !repeated) {
			if (!string_keys.resize(string_count))
				return false;
			for (uint32_t j = 0; j < string_count; ++j)
				string_keys[j] = uint16_t(j);
			repeated = true;
		}
		if (repeated)
			string_keys[i] = key;
		if (!name_slots[slot])
			name_slots[slot] = uint16_t(i + 1);
		if (!length && empty_key == missing_key)
			empty_key = uint16_t(i);
	}
	return true;
}

string BinaryDocumentReader::GetScopeName() const {
	int64_t scope = Current();
	if (scope < 0)
		return string("root");
	uint32_t length = 0;
	const char *text = String(NameOf(uint32_t(scope)), length);
	string name;
	name.assign(text, text + length);
	return name;
}

const char *BinaryDocumentReader::GetScopeNameText(string &) const {
	int64_t scope = Current();
	if (scope < 0)
		return "root";
	uint32_t length = 0;
	return String(NameOf(uint32_t(scope)), length);
}

bool BinaryDocumentReader::EnterFirstChild() const {
	const int64_t scope = Current();
	const uint32_t end = ChildrenEnd(scope);
	for (uint32_t i = uint32_t(scope + 1); i < end; i = EndOf(i))
		if (TypeOf(i) == nbin::TypeScope) {
			if (depth == scopes.count() && !scopes.resize(depth ? depth * 2 : 16))
				return false;
			scopes[depth++] = i;
			return true;
		}
	return false;
}

bool BinaryDocumentReader::EnterSibling() const {
	if (!depth)
		return false;
	// Entered elements are scopes: their ends are read without looking at their kind.
	const uint32_t end = depth > 1 ? ScopeEnd(scopes[depth - 2]) : element_count;
	for (uint32_t i = ScopeEnd(scopes[depth - 1]); i < end; i = EndOf(i))
		if (TypeOf(i) == nbin::TypeScope) {
			// The sibling takes the place of the scope left.
			scopes[depth - 1] = i;
			return true;
		}
	--depth;
	return false;
}

bool BinaryDocumentReader::ExitScope() const {
	if (!depth)
		return false;
	--depth;
	return true;
}

bool BinaryDocumentReader::HasValue(const char *name) {
	const int64_t found = FindValue(name);
	return found >= 0 && TypeOf(uint32_t(found)) != nbin::TypeScope;
}

bool BinaryDocumentReader::ReadString(const char *name, string &value) {
	const char *payload = FindPayload(name, nbin::TypeString);
	if (!payload)
		return false;
	uint32_t length = 0;
	const char *text = String(Get<uint16_t>(payload), length);
	value.assign(text, text + length);
	return true;
}

bool BinaryDocumentReader::ReadStringText(const char *name, const char *&text, string &) {
	return BinaryDocumentReader::ReadStringInPlace(name, text);
}

bool BinaryDocumentReader::ReadStringInPlace(const char *name, const char *&text) {
	const char *payload = FindPayload(name, nbin::TypeString);
	if (!payload)
		return false;
	uint32_t length = 0;
	text = String(Get<uint16_t>(payload), length);
	return true;
}

bool BinaryDocumentReader::ReadFloat(const char *name, float &value) {
	const char *payload = FindPayload(name, nbin::TypeFloat);
	if (!payload)
		return false;
	value = Get<float>(payload);
	return true;
}

bool BinaryDocumentReader::ReadUnsignedInt(const char *name, unsigned int &value) {
	const char *payload = FindPayload(name, nbin::TypeUnsignedInt);
	if (!payload)
		return false;
	value = Get<uint32_t>(payload);
	return true;
}

bool BinaryDocumentReader::ReadInt(const char *name, int &value) {
	const char *payload = FindPayload(name, nbin::TypeInt);
	if (!payload)
		return false;
	value = Get<int32_t>(payload);
	return true;
}

bool BinaryDocumentReader::ReadBool(const char *name, bool &value) {
	const char *payload = FindPayload(name, nbin::TypeBool);
	if (!payload)
		return false;
	value = *payload != 0;
	return true;
}

bool BinaryDocumentReader::ReadBinaryBlob(const char *name, BinaryBlob &value) {
	const char *data = nullptr;
	uint32_t size = 0;
	if (!ReadBytes(name, data, size) || !value.Write(data, size))
		return false;
	return value.SetCursor(0);
}

bool BinaryDocumentReader::ReadBytes(const char *name, const char *&data, uint32_t &size) const {
	int64_t found = FindValue(name);
	if (found < 0 || TypeOf(uint32_t(found)) != nbin::TypeBlob)
		return false;
	data = PayloadOf(uint32_t(found));
	size = Get<uint32_t>(data - 4);
	return true;
}

} // namespace vx
