#pragma once

// The fuzz input as a file of the process filesystem, so that the document readers take their
// ordinary path from a file (the whole bytes, NULs included) as the engine does.

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <cstddef>
#include <cstdint>

namespace vx::fuzz {

class MemoryInput {
public:
	MemoryInput() : memory(new io::Memory) {
		filesystem.Mount(memory.get());
		g_filesystem = &filesystem;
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

} // namespace vx::fuzz
