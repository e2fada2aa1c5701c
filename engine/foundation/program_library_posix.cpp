/*
 * Opens the engine's shared objects by trying each candidate folder in turn, and resolves symbols
 * in them. FindProgramLibrarySymbol opens through OpenProgramLibrary and then looks the name up;
 * either failure ends in a logged line and null. Handles are not closed here, so the addresses
 * found stay valid.
 */
#include "engine/foundation/program_library.h"

#include "engine/foundation/log.h"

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
	// readlink writes no terminator, so the length it returns bounds the text.
	const std::string text(path, size_t(length));
	const size_t slash = text.rfind('/');
	// The slash is kept: "/opt/app/run" gives "/opt/app/".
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
		// dlerror clears the message it returns, so it is read once and kept.
		const char *why = dlerror();
		if (failure.empty() && why)
			failure = why;
	}
	return nullptr;
}

void *FindProgramLibrarySymbol(const char *relative_path, const char *symbol, const char *failure_line) {
	std::string failure;
	void *handle = OpenProgramLibrary(relative_path, failure);
	if (!handle) {
		error(failure_line, failure.empty() ? relative_path : failure.c_str());
		return nullptr;
	}
	void *found = dlsym(handle, symbol);
	if (!found)
		ReportProgramLibraryOfAnotherBuild(failure_line);
	return found;
}

void ReportProgramLibraryOfAnotherBuild(const char *failure_line) {
	error(failure_line, "the shared object is of another build");
}

} // namespace vx
