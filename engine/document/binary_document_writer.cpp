#include "engine/document/binary_document_writer.h"

#include "engine/document/binary_document_layout.h"
#include "engine/document/document_file.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/log.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vx {

namespace {

// Body growth step for the fixed-size parts of an element.
constexpr uint32_t body_step = 32768;

uint32_t HashText(const char *text, uint32_t length) {
	uint32_t hash = 2166136261u;
	for (uint32_t i = 0; i < length; ++i)
		hash = (hash ^ uint8_t(text[i])) * 16777619u;
	return hash;
}

} // namespace

BinaryDocumentWriter::BinaryDocumentWriter() = default;

inline char *BinaryDocumentWriter::Body() const { return image + nbin::header_size; }

BinaryDocumentWriter::~BinaryDocumentWriter() { Clear(); }

void BinaryDocumentWriter::Clear() {
	std::free(image);
	std::free(dictionary);
	std::free(keys);
	std::free(slots);
	image = dictionary = nullptr;
	keys = nullptr;
	slots = nullptr;
	image_capacity = body_length = 0;
	dictionary_capacity = dictionary_length = strings = key_capacity = slot_count = 0;
	scopes.clear();
}

int32_t BinaryDocumentWriter::FindString(const char *text, uint32_t length, uint32_t hash) const {
	if (!slot_count)
		return -1;
	for (uint32_t slot = hash & (slot_count - 1);; slot = (slot + 1) & (slot_count - 1)) {
		uint32_t entry = slots[slot];
		if (!entry)
			return -1;
		const StringKey &key = keys[entry - 1];
		if (key.hash == hash && key.length == length && std::memcmp(dictionary + key.offset, text, length) == 0)
			return int32_t(entry - 1);
	}
}

bool BinaryDocumentWriter::RehashStrings(uint32_t count) {
	uint32_t *fresh = static_cast<uint32_t *>(std::calloc(count, sizeof(uint32_t)));
	if (!fresh)
		return false;
	for (uint32_t i = 0; i < strings; ++i) {
		uint32_t slot = keys[i].hash & (count - 1);
		while (fresh[slot])
			slot = (slot + 1) & (count - 1);
		fresh[slot] = i + 1;
	}
	std::free(slots);
	slots = fresh;
	slot_count = count;
	return true;
}

bool BinaryDocumentWriter::AddString(const char *text, uint32_t length, uint32_t hash) {
	// At most half full, so probes stay short and always end at a free slot.
	if ((strings + 1) * 2 > slot_count && !RehashStrings(slot_count ? slot_count * 2 : 64))
		return false;
	if (strings == key_capacity) {
		uint32_t capacity = key_capacity ? key_capacity * 2 : 64;
		StringKey *grown = static_cast<StringKey *>(std::realloc(keys, capacity * sizeof(StringKey)));
		if (!grown)
			return false;
		keys = grown;
		key_capacity = capacity;
	}
	uint64_t needed = uint64_t(dictionary_length) + length + 1;
	if (needed > UINT32_MAX)
		return false;
	if (needed > dictionary_capacity) {
		uint64_t capacity = dictionary_capacity ? dictionary_capacity : 1024;
		while (capacity < needed)
			capacity *= 2;
		if (capacity > UINT32_MAX)
			capacity = UINT32_MAX;
		char *grown = static_cast<char *>(std::realloc(dictionary, capacity));
		if (!grown)
			return false;
		dictionary = grown;
		dictionary_capacity = uint32_t(capacity);
	}
	std::memcpy(dictionary + dictionary_length, text, length);
	dictionary[dictionary_length + length] = 0;
	keys[strings] = {dictionary_length, length, hash};
	dictionary_length += length + 1;
	uint32_t slot = hash & (slot_count - 1);
	while (slots[slot])
		slot = (slot + 1) & (slot_count - 1);
	slots[slot] = ++strings;
	return true;
}

int32_t BinaryDocumentWriter::WriteName(const char *text) {
	// A full dictionary refuses every further element, also one whose name it already holds.
	if (strings >= nbin::max_dictionary_strings) {
		error("String dictionary overflow");
		return -1;
	}
	if (!text)
		text = "";
	size_t size = std::strlen(text);
	if (size >= UINT32_MAX)
		return -1;
	uint32_t length = uint32_t(size), hash = HashText(text, length);
	int32_t index = FindString(text, length, hash);
	if (index >= 0)
		return index;
	if (!AddString(text, length, hash))
		return -1;
	return int32_t(strings - 1);
}

bool BinaryDocumentWriter::ReserveBody(uint64_t count, uint64_t blob_bytes) {
	uint64_t needed = body_length + count + blob_bytes;
	// The image stores the body length in 32 bits.
	if (needed > UINT32_MAX)
		return false;
	if (image && nbin::header_size + needed <= image_capacity)
		return true;
	// Doubling keeps the copies of a growing body to about its own size in all.
	const uint64_t current = image ? image_capacity - nbin::header_size : 0;
	uint64_t capacity = needed + body_step;
	if (capacity < 2 * current)
		capacity = 2 * current;
	if (capacity > UINT32_MAX)
		capacity = UINT32_MAX;
	char *grown = static_cast<char *>(std::realloc(image, nbin::header_size + capacity));
	if (!grown)
		return false;
	image = grown;
	image_capacity = nbin::header_size + capacity;
	return true;
}

void BinaryDocumentWriter::Append(const void *data, uint64_t count) {
	if (count)
		std::memcpy(Body() + body_length, data, count);
	body_length += count;
}

bool BinaryDocumentWriter::Rollback(const Mark &mark) {
	if (strings != mark.strings) {
		strings = mark.strings;
		dictionary_length = mark.dictionary_length;
		// Rebuilt in place: rolling back must not depend on an allocation.
		std::memset(slots, 0, slot_count * sizeof(uint32_t));
		for (uint32_t i = 0; i < strings; ++i) {
			uint32_t slot = keys[i].hash & (slot_count - 1);
			while (slots[slot])
				slot = (slot + 1) & (slot_count - 1);
			slots[slot] = i + 1;
		}
	}
	return false;
}

bool BinaryDocumentWriter::WriteElement(const char *name, uint8_t type, const void *payload, uint32_t size) {
	Mark mark = GetMark();
	int32_t index = WriteName(name);
	if (index < 0 || !ReserveBody(nbin::element_head_size + size))
		return Rollback(mark);
	uint16_t name_index = uint16_t(index);
	Append(&name_index, 2);
	Append(&type, 1);
	Append(payload, size);
	return true;
}

bool BinaryDocumentWriter::EnterScope(const char *name) {
	uint64_t start = body_length;
	uint32_t placeholder = 0;
	if (!WriteElement(name, nbin::TypeScope, &placeholder, 4))
		return false;
	scopes.push_back({start, body_length - 4});
	return true;
}

bool BinaryDocumentWriter::ExitScope() const {
	if (scopes.empty())
		return false;
	OpenScope scope = scopes[scopes.size() - 1];
	scopes.erase(scopes.size() - 1);
	uint32_t size = uint32_t(body_length - scope.size_field - 4);
	std::memcpy(Body() + scope.size_field, &size, 4);
	return true;
}

bool BinaryDocumentWriter::WriteString(const char *name, const string &value) {
	Mark mark = GetMark();
	int32_t name_index = WriteName(name);
	if (name_index < 0)
		return Rollback(mark);
	int32_t value_index = WriteName(value.c_str());
	if (value_index < 0 || !ReserveBody(nbin::element_head_size + 2))
		return Rollback(mark);
	uint16_t indices[2] = {uint16_t(name_index), uint16_t(value_index)};
	uint8_t type = nbin::TypeString;
	Append(&indices[0], 2);
	Append(&type, 1);
	Append(&indices[1], 2);
	return true;
}

bool BinaryDocumentWriter::WriteFloat(const char *name, float value) {
	return WriteElement(name, nbin::TypeFloat, &value, 4);
}

bool BinaryDocumentWriter::WriteUnsignedInt(const char *name, unsigned int value) {
	return WriteElement(name, nbin::TypeUnsignedInt, &value, 4);
}

bool BinaryDocumentWriter::WriteInt(const char *name, int value) {
	return WriteElement(name, nbin::TypeInt, &value, 4);
}

bool BinaryDocumentWriter::WriteBool(const char *name, bool value) {
	uint8_t byte = value ? 1 : 0;
	return WriteElement(name, nbin::TypeBool, &byte, 1);
}

char *BinaryDocumentWriter::AppendBytes(const char *name, uint64_t size) {
	if (size > UINT32_MAX)
		return nullptr;
	Mark mark = GetMark();
	int32_t index = WriteName(name);
	// All room first, so that a failure leaves nothing of the element behind.
	if (index < 0 || !ReserveBody(nbin::element_head_size + 4, size)) {
		Rollback(mark);
		return nullptr;
	}
	uint16_t name_index = uint16_t(index);
	uint8_t type = nbin::TypeBlob;
	uint32_t length = uint32_t(size);
	Append(&name_index, 2);
	Append(&type, 1);
	Append(&length, 4);
	char *bytes = Body() + body_length;
	body_length += size;
	return bytes;
}

bool BinaryDocumentWriter::WriteBytes(const char *name, const void *data, uint64_t size) {
	char *bytes = AppendBytes(name, size);
	if (!bytes)
		return false;
	if (size)
		std::memcpy(bytes, data, size);
	return true;
}

bool BinaryDocumentWriter::WriteBinaryBlob(const char *name, const BinaryBlob &value) {
	// All of the blob's data, wherever its cursor stands.
	return WriteBytes(name, value.GetData(), value.GetDataSize());
}

uint64_t BinaryDocumentWriter::GetImageSize() const { return nbin::header_size + body_length + dictionary_length; }

void BinaryDocumentWriter::CopyImage(char *out) const {
	uint32_t length = uint32_t(body_length);
	std::memcpy(out, nbin::magic, 4);
	std::memcpy(out + 4, &length, 4);
	if (body_length)
		std::memcpy(out + nbin::header_size, Body(), body_length);
	// Scopes still open get their size as they stand; the body keeps its placeholder until they
	// are left.
	for (const OpenScope &scope : scopes) {
		const uint32_t size = uint32_t(body_length - scope.size_field - 4);
		std::memcpy(out + nbin::header_size + scope.size_field, &size, 4);
	}
	if (dictionary_length)
		std::memcpy(out + nbin::header_size + body_length, dictionary, dictionary_length);
}

bool BinaryDocumentWriter::Save(BinaryBlob &blob) const {
	uint64_t size = GetImageSize();
	if (!blob.Grow(size))
		return false;
	CopyImage(blob.GetData() + blob.GetCursor());
	return blob.Commit(size);
}

bool BinaryDocumentWriter::Save(const char *path) const {
	// The image goes to the file straight from the writer's buffers, without being gathered into
	// one of its own first: the header and the body in one piece, then the dictionary. Scopes still
	// open break the body around their size fields, which get the size they have now.
	char empty_head[nbin::header_size];
	char *head = image ? image : empty_head;
	const uint32_t length = uint32_t(body_length);
	std::memcpy(head, nbin::magic, 4);
	std::memcpy(head + 4, &length, 4);
	std::vector<io::FilePiece> pieces;
	std::vector<uint32_t> sizes(scopes.size());
	pieces.reserve(2 + 2 * size_t(scopes.size()));
	uint64_t done = 0; // of the image, header included
	for (uint32_t i = 0; i < scopes.size(); ++i) {
		const uint64_t field = nbin::header_size + scopes[i].size_field;
		sizes[i] = uint32_t(body_length - scopes[i].size_field - 4);
		pieces.push_back({head + done, size_t(field - done)});
		pieces.push_back({&sizes[i], 4});
		done = field + 4;
	}
	pieces.push_back({head + done, size_t(nbin::header_size + body_length - done)});
	pieces.push_back({dictionary, dictionary_length});
	return SaveDocumentFile(path, pieces.data(), pieces.size());
}

bool BinaryDocumentWriter::SaveFinal(const char *path) {
	const uint64_t size = GetImageSize();
	if (!image || size > UINT32_MAX)
		return Save(path);
	// The dictionary goes right after the body, in the same buffer; the room it needs is usually
	// there already.
	if (size > image_capacity) {
		char *grown = static_cast<char *>(std::realloc(image, size));
		if (!grown)
			return Save(path);
		image = grown;
		image_capacity = size;
	}
	// Scopes still open get the size they have now, as Save gives them.
	for (const OpenScope &scope : scopes) {
		const uint32_t scope_size = uint32_t(body_length - scope.size_field - 4);
		std::memcpy(Body() + scope.size_field, &scope_size, 4);
	}
	const uint32_t length = uint32_t(body_length);
	std::memcpy(image, nbin::magic, 4);
	std::memcpy(image + 4, &length, 4);
	if (dictionary_length)
		std::memcpy(Body() + body_length, dictionary, dictionary_length);
	// A buffer that grew by doubling may be far larger than the image; the file keeps only what it
	// needs. Shrinking in place costs no copy.
	uint64_t capacity = image_capacity;
	if (capacity - size > 65536)
		if (char *shrunk = static_cast<char *>(std::realloc(image, size))) {
			image = shrunk;
			capacity = size;
		}
	if (capacity > UINT32_MAX)
		return Save(path);
	ByteArray bytes;
	bytes.adopt(image, uint32_t(capacity));
	image = nullptr;
	Clear();
	return SaveDocumentFile(path, std::move(bytes), size_t(size));
}

} // namespace vx
