/*
 * Copies the movie codecs' table out of a program library on the first LoadMovieCodecs call; a
 * failed load is remembered and not tried again. Codecs returns that copy, so LoadMovieCodecs has
 * to succeed first.
 */
#include "engine/video/library_movie_codecs.h"

#include "engine/foundation/program_library.h"

#include <atomic>
#include <mutex>

namespace vx {
namespace {

MovieCodecLibrary library;
std::atomic<bool> loaded{false};
std::once_flag load_once;

bool Fill() {
	const MovieCodecLibrary *found = OpenProgramLibraryTable<MovieCodecLibrary>(
	    kMovieCodecLibraryName, kMovieCodecTableSymbol, "Failed to load the movie codecs");
	if (!found)
		return false;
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
