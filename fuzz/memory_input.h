#pragma once

// The fuzz input as a file of the process filesystem, so that the document readers take their
// ordinary path from a file (the whole bytes, NULs included) as the engine does.

#include "engine/document/json_document_reader.h"
#include "engine/foundation/shared_object.h"
#include "fuzz/document_walk.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::fuzz {

class MemoryInput {
public:
	MemoryInput() : memory(new io::Memory) {
		filesystem.Mount(memory.get());
		SetFilesystem(&filesystem);
	}

	// The path of a file holding exactly these bytes.
	const char *Put(const uint8_t *data, size_t size) {
		filesystem.FileSave(string(path), data, size);
		return path;
	}

private:
	static constexpr const char *path = "input";
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
};

// One input for a text document reader: loaded from a file and walked, then, when it holds a NUL,
// loaded from a string (which ends at that NUL: only then does it differ from the file) and walked.
template <class Reader> int FuzzTextReader(const uint8_t *data, size_t size) {
	static MemoryInput input;
	Reader reader;
	if (reader.Load(input.Put(data, size)))
		WalkDocument(reader, data, size);
	if (std::memchr(data, 0, size)) {
		string text;
		text.assign(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size);
		if (reader.FromString(text))
			WalkDocument(reader, data, size);
	}
	return 0;
}

// One input for readers of typed values: loaded as a JSON document, then read(reader) at the
// root and in each of the first 16 scopes below it.
template <class Read> int FuzzJSONScopes(const uint8_t *data, size_t size, Read read) {
	static MemoryInput input;
	JSONDocumentReader reader;
	if (!reader.Load(input.Put(data, size)))
		return 0;
	read(reader);
	bool entered = reader.EnterFirstChild();
	for (int i = 0; i < 16 && entered; ++i) {
		read(reader);
		entered = reader.EnterSibling();
	}
	return 0;
}

} // namespace vx::fuzz
