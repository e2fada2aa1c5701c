#include "engine/foundation/program_library.h"

#include <dlfcn.h>
#include <unistd.h>

namespace vx {
namespace {

// The folder of the running program, with its slash; empty when it cannot be read.
std::string ProgramFolder() {
	char path[4096];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return {};
	const std::string text(path, size_t(length));
	const size_t slash = text.rfind('/');
	return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

} // namespace

void *OpenProgramLibrary(const char *relative_path, std::string &failure) {
	std::string places[] = {ProgramFolder(),
#ifdef MORVANE_BUILD_PROGRAM_DIR
	                        std::string(MORVANE_BUILD_PROGRAM_DIR "/")
#endif
	};
	for (const std::string &folder : places) {
		if (folder.empty())
			continue;
		// Local: nothing else resolves symbols through it.
		if (void *handle = dlopen((folder + relative_path).c_str(), RTLD_NOW | RTLD_LOCAL))
			return handle;
		const char *why = dlerror();
		if (failure.empty() && why)
			failure = why;
	}
	return nullptr;
}

} // namespace vx
