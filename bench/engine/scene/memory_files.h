#pragma once

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

namespace bench {

// One filesystem over memory, set as the process's filesystem at each call: other benchmarks of the
// same program set a filesystem of their own.
inline vx::io::Filesystem &MemoryFiles() {
	static vx::io::Filesystem filesystem;
	static vx::shared_ptr<vx::io::Memory> memory = [] {
		vx::shared_ptr<vx::io::Memory> made(new vx::io::Memory);
		filesystem.Mount(made.get());
		return made;
	}();
	vx::SetFilesystem(&filesystem);
	return filesystem;
}

} // namespace bench
