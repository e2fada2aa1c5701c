/*
 * Opens OpenAL at run time and fills one table of function pointers for the back end. Al()
 * triggers the load on first use, and LoadOpenAl also reports how it went. Either way the table
 * ends up complete, with library functions or with stubs, so callers need not test a pointer.
 */
#include "engine/mixer/openal/library_openal.h"

#include "engine/foundation/log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace vx::audio {
namespace {

const char openal_soname[] = "libopenal.so.1";

// What an entry point does when OpenAL could not be loaded: nothing, and it answers zero.
template <class F> struct Missing;
// Takes the signature from the pointer type, so each stub matches its entry point. Output
// parameters stay unwritten: after alGenBuffers the caller's names keep their old values.
template <class R, class... A> struct Missing<R (*)(A...)> {
	static R Call(A...) {
		if constexpr (!std::is_void_v<R>)
			return R{};
	}
};

OpenAlLibrary library;
std::atomic<bool> loaded{false};
std::once_flag load_once;

bool FillEntryPoints(void *handle) {
	bool complete = true;
#define VX_OPENAL_RESOLVE(name)                                                                                        \
	library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                                     \
	if (!library.name) {                                                                                               \
		error("Failed to find an OpenAL function", #name);                                                             \
		complete = false;                                                                                              \
	}
	VX_OPENAL_ENTRY_POINTS(VX_OPENAL_RESOLVE)
#undef VX_OPENAL_RESOLVE
	return complete;
}

void FillMissing() {
#define VX_OPENAL_MISSING(name) library.name = &Missing<decltype(library.name)>::Call;
	VX_OPENAL_ENTRY_POINTS(VX_OPENAL_MISSING)
#undef VX_OPENAL_MISSING
}

} // namespace

bool LoadOpenAl() {
	std::call_once(load_once, [] {
		// The library stays for the process: its mixing thread and atexit handlers live in it.
		void *handle = dlopen(openal_soname, RTLD_NOW | RTLD_LOCAL);
		if (!handle)
			error("Failed to load OpenAL", dlerror());
		// One function not found replaces the whole table, so real functions and stubs are never
		// mixed.
		if (handle && FillEntryPoints(handle))
			loaded.store(true, std::memory_order_release);
		else
			FillMissing();
	});
	return loaded.load(std::memory_order_acquire);
}

const OpenAlLibrary &Al() {
	LoadOpenAl();
	return library;
}

} // namespace vx::audio
