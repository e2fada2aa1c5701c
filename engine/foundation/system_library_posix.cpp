#include "engine/foundation/system_library.h"

#include "engine/foundation/log.h"

#include <dlfcn.h>

namespace vx {

bool OpenSystemLibrary(const char *soname, const char *failure, const char *const names[], void *addresses[],
                       size_t count) {
	void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		error(failure, dlerror());
		return false;
	}
	for (size_t i = 0; i < count; ++i) {
		// Looked up through the handle: the library's own definition, never a program's forwarder.
		addresses[i] = dlsym(handle, names[i]);
		if (!addresses[i]) {
			error(failure, names[i]);
			return false;
		}
	}
	return true;
}

} // namespace vx
