#include "engine/renderer/gl/library_epoxy.h"

#include "engine/foundation/log.h"

#include <dlfcn.h>
#include <mutex>

namespace vx::egl {
namespace {

const char epoxy_soname[] = "libepoxy.so.0";

bool loaded = false;
std::once_flag load_once;

bool FillEntryPoints(void *handle) {
	EpoxyLibrary found;
	bool complete = true;
	auto resolve = [&](auto &entry, const char *symbol) {
		if (void *address = dlsym(handle, symbol))
			entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
		else {
			error("Failed to find an epoxy entry point", symbol);
			complete = false;
		}
	};
#define VX_EPOXY_RESOLVE(name) resolve(found.epoxy_##name, "epoxy_" #name);
	VX_EPOXY_ENTRY_POINTS(VX_EPOXY_RESOLVE)
#undef VX_EPOXY_RESOLVE
	resolve(found.gl_version, "epoxy_gl_version");
	resolve(found.has_gl_extension, "epoxy_has_gl_extension");
	if (complete)
		epoxy_library = found;
	return complete;
}

} // namespace

bool LoadEpoxy() {
	// Filled once, before the first context exists: every thread that makes GL calls does so on a
	// context made after this.
	std::call_once(load_once, [] {
		// Global, as when the program was linked against it: a plug-in calling GL finds it.
		void *handle = dlopen(epoxy_soname, RTLD_NOW | RTLD_GLOBAL);
		if (!handle) {
			error("Failed to load libepoxy", dlerror());
			return;
		}
		loaded = FillEntryPoints(handle);
	});
	return loaded;
}

} // namespace vx::egl
