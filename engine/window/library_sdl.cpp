#include "engine/window/library_sdl.h"

#include "engine/foundation/log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace vx {
namespace {

const char sdl_soname[] = "libSDL2-2.0.so.0";
const char cxx_runtime_soname[] = "libstdc++.so.6";

SdlLibrary library;
std::atomic<bool> loaded{false};
std::once_flag load_once;

bool FillEntryPoints(void *handle) {
	bool complete = true;
#define VX_SDL_RESOLVE(name)                                                                                           \
	library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "SDL_" #name));                              \
	if (!library.name) {                                                                                               \
		error("Failed to find an SDL function", "SDL_" #name);                                                         \
		complete = false;                                                                                              \
	}
	VX_SDL_ENTRY_POINTS(VX_SDL_RESOLVE)
#undef VX_SDL_RESOLVE
	return complete;
}

} // namespace

bool LoadSdl() {
	std::call_once(load_once, [] {
		// The program carries its own pieces of the C++ runtime; the GL drivers SDL brings in (Mesa,
		// LLVM) bind thousands of the shared runtime's symbols. Global and first, each of those
		// lookups ends a few libraries in instead of walking every library of the drivers' own. Not
		// having it only costs that time.
		dlopen(cxx_runtime_soname, RTLD_NOW | RTLD_GLOBAL);
		// Global, as when the program was linked against it: plug-ins calling SDL find it.
		void *handle = dlopen(sdl_soname, RTLD_NOW | RTLD_GLOBAL);
		if (!handle) {
			error("Failed to load SDL", dlerror());
			return;
		}
		// The library stays for the process: SDL's threads and atexit handlers live in it.
		loaded.store(FillEntryPoints(handle), std::memory_order_release);
	});
	return loaded.load(std::memory_order_acquire);
}

bool SdlLoaded() {
	if (loaded.load(std::memory_order_acquire))
		return true;
	void *present = dlopen(sdl_soname, RTLD_NOW | RTLD_NOLOAD);
	if (!present)
		return false;
	dlclose(present);
	return LoadSdl();
}

const SdlLibrary &Sdl() { return library; }

} // namespace vx
