#include "engine/video/library_movie_codecs.h"

#include "engine/foundation/log.h"
#include "engine/foundation/program_library.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace vx {
namespace {

MovieCodecLibrary library;
std::atomic<bool> loaded{false};
std::once_flag load_once;

bool Fill() {
	std::string failure;
	void *handle = OpenProgramLibrary(kMovieCodecLibraryName, failure);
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
