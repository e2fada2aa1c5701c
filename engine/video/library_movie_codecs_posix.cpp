#include "engine/video/library_movie_codecs.h"

#include "engine/foundation/log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace vx {
namespace {

MovieCodecLibrary library;
std::atomic<bool> loaded{false};
std::once_flag load_once;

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

// Beside the program first (an installed program, and morvane in its build tree); then the build
// tree's own program folder, where programs built elsewhere in the tree (tests, benchmarks) find it.
void *OpenSharedObject(std::string &failure) {
	std::string places[] = {ProgramFolder(),
#ifdef MORVANE_BUILD_PROGRAM_DIR
	                        std::string(MORVANE_BUILD_PROGRAM_DIR "/")
#endif
	};
	for (const std::string &folder : places) {
		if (folder.empty())
			continue;
		// Local: nothing else resolves symbols through it; it stays for the process.
		if (void *handle = dlopen((folder + kMovieCodecLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL))
			return handle;
		const char *why = dlerror();
		if (failure.empty() && why)
			failure = why;
	}
	return nullptr;
}

bool Fill() {
	std::string failure;
	void *handle = OpenSharedObject(failure);
	if (!handle) {
		error("Failed to load the movie codecs", failure.empty() ? kMovieCodecLibraryName : failure.c_str());
		return false;
	}
	const auto table = reinterpret_cast<MovieCodecTableFunction>(dlsym(handle, kMovieCodecTableSymbol));
	const MovieCodecLibrary *found = table ? table(sizeof(MovieCodecLibrary)) : nullptr;
	if (!found) {
		error("Failed to load the movie codecs", "the shared object is of another build");
		return false;
	}
	library = *found;
	return true;
}

} // namespace

bool LoadMovieCodecs() {
	std::call_once(load_once, [] { loaded.store(Fill(), std::memory_order_release); });
	return loaded.load(std::memory_order_acquire);
}

const MovieCodecLibrary &Codecs() { return library; }

} // namespace vx
