#pragma once

// The process filesystem as one memory driver, for tests that read and write files by path.

#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <string>

namespace vx::test {

class MemoryFiles {
public:
	MemoryFiles() : memory(new io::Memory) {
		filesystem.Mount(memory.get());
		SetFilesystem(&filesystem);
	}
	~MemoryFiles() { SetFilesystem(nullptr); }
	MemoryFiles(const MemoryFiles &) = delete;
	MemoryFiles &operator=(const MemoryFiles &) = delete;

	void Put(const char *path, const std::string &bytes) {
		filesystem.FileSave(string(path), bytes.data(), bytes.size());
	}
	// "<missing>" when there is no such file.
	std::string Get(const char *path) {
		ByteArray data;
		if (!filesystem.FileLoad(string(path), data))
			return "<missing>";
		return std::string(data.data(), data.count());
	}

	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
};

} // namespace vx::test
