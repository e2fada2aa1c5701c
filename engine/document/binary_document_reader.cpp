#include "engine/document/binary_document_reader.h"

#include "engine/document/binary_document_layout.h"
#include "engine/document/document_file.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// A scope being parsed: its element (-1 for the root) and the end of its bytes.
struct OpenRange {
	int64_t element;
	uint64_t end;
};

} // namespace

// Lookups, defined first so that the reads can inline them.
inline int32_t BinaryDocumentReader::FindKey(const char *name) const {
	const size_t length = std::strlen(name);
	if (!length)
		return empty_key;
	if (!string_count)
		return -1;
	const uint32_t mask = name_slots.count() - 1;
	for (uint32_t slot = HashText(name, length) & mask; name_slots[slot]; slot = (slot + 1) & mask) {
		uint32_t other_length = 0;
		const char *other = String(uint16_t(name_slots[slot] - 1), other_length);
		if (other_length == length && SameBytes(other, name, uint32_t(length)))
			return int32_t(name_slots[slot] - 1);
	}
	return -1;
}

inline bool BinaryDocumentReader::AddElement(const Element &element) {
	if (element_count == element_capacity) {
		uint64_t capacity = element_capacity ? uint64_t(element_capacity) * 2 : 256;
		if (capacity > UINT32_MAX)
			return false;
		Element *grown = static_cast<Element *>(std::realloc(elements, capacity * sizeof(Element)));
		if (!grown)
			return false;
		elements = grown;
		element_capacity = uint32_t(capacity);
	}
	elements[element_count++] = element;
	return true;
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
	return scope < 0 ? element_count : elements[scope].end;
}

inline int64_t BinaryDocumentReader::FindValue(const char *name) const {
	const int32_t key = FindKey(name ? name : "");
	if (key < 0)
		return -1;
	const int64_t scope = Current();
	const uint32_t first = uint32_t(scope + 1), end = ChildrenEnd(scope);
	if (scope < 0 ? root_large : elements[scope].large)
		return FindInLargeScope(scope, uint16_t(key));
	for (uint32_t i = first; i < end; i = elements[i].end)
		if (elements[i].key == uint16_t(key))
			return i;
	return -1;
}

int64_t BinaryDocumentReader::FindInLargeScope(int64_t scope, uint16_t key) const {
	const bool unique = scope < 0 ? root_unique_names : elements[scope].unique_names;
	if (unique && lookup_scope == scope) {
		const uint32_t next = elements[lookup_found].end;
		if (next < ChildrenEnd(scope) && elements[next].key == key) {
			lookup_found = next;
			return next;
		}
	}
	auto [sorted, made] = sorted_children.try_emplace(scope);
	if (made)
		sorted->second = SortedChildren(scope);
	// The first of a name has the lowest element index: it sorts first among its equals.
	const auto found = std::lower_bound(sorted->second.begin(), sorted->second.end(), std::make_pair(key, uint32_t(0)));
	if (found == sorted->second.end() || found->first != key)
		return -1;
	lookup_scope = scope;
	lookup_found = found->second;
	return found->second;
}

std::vector<std::pair<uint16_t, uint32_t>> BinaryDocumentReader::SortedChildren(int64_t scope) const {
	// Small scopes are walked: the index would cost more than it saves.
	constexpr size_t large_from = 16;
	std::vector<std::pair<uint16_t, uint32_t>> children;
	for (uint32_t i = uint32_t(scope + 1), end = ChildrenEnd(scope); i < end; i = elements[i].end)
		children.emplace_back(elements[i].key, i);
	if (children.size() < large_from)
		return {};
	std::sort(children.begin(), children.end());
	return children;
}

bool BinaryDocumentReader::MarkLargeScopes() {
	auto mark = [this](int64_t scope, bool &large, bool &unique) {
		const std::vector<std::pair<uint16_t, uint32_t>> children = SortedChildren(scope);
		large = !children.empty();
		unique = large && std::adjacent_find(children.begin(), children.end(), [](const auto &a, const auto &b) {
			                  return a.first == b.first;
		                  }) == children.end();
	};
	mark(-1, root_large, root_unique_names);
	for (uint32_t i = 0; i < element_count; ++i)
		if (elements[i].type == nbin::TypeScope)
			mark(i, elements[i].large, elements[i].unique_names);
	return true;
}

inline const char *BinaryDocumentReader::FindPayload(const char *name, uint8_t type) const {
	int64_t found = FindValue(name);
	if (found < 0 || elements[found].type != type)
		return nullptr;
	return image.data() + elements[found].payload;
}

BinaryDocumentReader::BinaryDocumentReader() = default;

BinaryDocumentReader::~BinaryDocumentReader() { std::free(elements); }

void BinaryDocumentReader::Clear() {
	image = ByteArray();
	string_starts = array<uint32_t>();
	string_count = 0;
	string_keys = array<uint16_t>();
	name_slots = array<uint32_t>();
	empty_key = missing_key;
	element_count = 0;
	scopes.clear();
	root_large = false;
	root_unique_names = false;
	lookup_scope = -2;
	sorted_children.clear();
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
	if (body_end > image.count() || !IndexDictionary(uint32_t(body_end)) || !KeyDictionary()) {
		Clear();
		return false;
	}

	// Iterative, so that deeply nested scopes cannot exhaust the stack.
	array<OpenRange> open;
	uint32_t depth = 0;
	if (!open.resize(16)) {
		Clear();
		return false;
	}
	open[depth++] = {-1, body_end};
	const char *bytes = image.data();
	uint64_t at = nbin::header_size;
	while (depth) {
		OpenRange &range = open[depth - 1];
		if (at == range.end) {
			if (range.element >= 0)
				elements[range.element].end = element_count;
			--depth;
			continue;
		}
		if (range.end - at < nbin::element_head_size) {
			Clear();
			return false;
		}
		Element element = {};
		element.name = Get<uint16_t>(bytes + at);
		element.key = element.name < string_count ? string_keys[element.name] : empty_key;
		element.type = uint8_t(bytes[at + 2]);
		at += nbin::element_head_size;
		uint64_t size = 0, head = 0;
		switch (element.type) {
		case nbin::TypeBool: size = 1; break;
		case nbin::TypeInt:
		case nbin::TypeUnsignedInt:
		case nbin::TypeFloat: size = 4; break;
		case nbin::TypeString: size = 2; break;
		case nbin::TypeScope:
		case nbin::TypeBlob:
			head = 4;
			if (range.end - at < head) {
				Clear();
				return false;
			}
			size = Get<uint32_t>(bytes + at);
			break;
		default: break; // unknown kinds carry no payload
		}
		if (range.end - at - head < size) {
			Clear();
			return false;
		}
		element.payload = uint32_t(at + head);
		element.size = uint32_t(size);
		element.end = element_count + 1;
		if (!AddElement(element)) {
			Clear();
			return false;
		}
		if (element.type == nbin::TypeScope) {
			if (depth == open.count() && !open.resize(open.count() * 2)) {
				Clear();
				return false;
			}
			open[depth++] = {int64_t(element_count - 1), at + head + size};
			at += head;
		} else {
			at += head + size;
		}
	}
	return MarkLargeScopes();
}

bool BinaryDocumentReader::IndexDictionary(uint32_t start) {
	const uint32_t end = image.count();
	const char *bytes = image.data();
	// Only a document without elements may go without dictionary.
	if (start == end)
		return start == nbin::header_size;
	if (bytes[end - 1] != 0)
		return false;
	uint32_t count = 0;
	for (const char *at = bytes + start; (at = static_cast<const char *>(std::memchr(at, 0, bytes + end - at))); ++at)
		if (++count > nbin::max_dictionary_strings) {
			error("String dictionary too large to load");
			return false;
		}
	if (!string_starts.resize(count + 1))
		return false;
	uint32_t index = 0;
	string_starts[index++] = start;
	for (uint32_t i = start; i < end; ++i)
		if (bytes[i] == 0)
			string_starts[index++] = i + 1;
	string_count = count;
	return true;
}

bool BinaryDocumentReader::KeyDictionary() {
	if (!string_count)
		return true;
	uint32_t slot_count = 64;
	while (slot_count < string_count * 2)
		slot_count *= 2;
	if (!name_slots.resize(slot_count) || !string_keys.resize(string_count))
		return false;
	for (uint32_t &slot : name_slots)
		slot = 0;
	for (uint32_t i = 0; i < string_count; ++i) {
		uint32_t length = 0;
		const char *text = String(uint16_t(i), length);
		uint32_t slot = HashText(text, length) & (slot_count - 1);
		string_keys[i] = uint16_t(i);
		for (; name_slots[slot]; slot = (slot + 1) & (slot_count - 1)) {
			uint32_t other_length = 0;
			const char *other = String(uint16_t(name_slots[slot] - 1), other_length);
			if (other_length == length && std::memcmp(other, text, length) == 0) {
				string_keys[i] = uint16_t(name_slots[slot] - 1);
				break;
			}
		}
		if (!name_slots[slot])
			name_slots[slot] = i + 1;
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
	const char *text = String(elements[scope].name, length);
	string name;
	name.assign(text, text + length);
	return name;
}

bool BinaryDocumentReader::EnterFirstChild() const {
	const int64_t scope = Current();
	const uint32_t end = ChildrenEnd(scope);
	for (uint32_t i = uint32_t(scope + 1); i < end; i = elements[i].end)
		if (elements[i].type == nbin::TypeScope) {
			scopes.push_back(i);
			return true;
		}
	return false;
}

bool BinaryDocumentReader::EnterSibling() const {
	if (scopes.empty())
		return false;
	const uint32_t left = scopes[scopes.size() - 1];
	scopes.erase(scopes.size() - 1);
	const uint32_t end = ChildrenEnd(Current());
	for (uint32_t i = elements[left].end; i < end; i = elements[i].end)
		if (elements[i].type == nbin::TypeScope) {
			scopes.push_back(i);
			return true;
		}
	return false;
}

bool BinaryDocumentReader::ExitScope() const {
	if (scopes.empty())
		return false;
	scopes.erase(scopes.size() - 1);
	return true;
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
	if (found < 0 || elements[found].type != nbin::TypeBlob)
		return false;
	data = image.data() + elements[found].payload;
	size = elements[found].size;
	return true;
}

} // namespace vx
