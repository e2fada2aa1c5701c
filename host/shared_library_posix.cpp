/*
 * Opens a library through the dynamic linker and wraps its handle in an object that looks up
 * symbols and closes the library when it is deleted.
 */
#include "host/shared_library.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <dlfcn.h>

namespace vx {
namespace {

class SharedLibPosix : public ISharedLib {
public:
	explicit SharedLibPosix(void *handle) : handle(handle) {}
	~SharedLibPosix() override {
		if (handle)
			dlclose(handle);
	}
	SharedLibPosix(const SharedLibPosix &) = delete;
	SharedLibPosix &operator=(const SharedLibPosix &) = delete;

	void *GetFunction(const char *name) override { return name ? dlsym(handle, name) : nullptr; }

private:
	void *handle;
};

} // namespace

ISharedLib *LoadSharedLibrary(const char *path) {
	// Local symbols: plug-ins never see each other's, only the program's.
	if (!path)
		return nullptr;
	// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
	// rather than a later call.
	void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		if (const char *reason = dlerror())
			error(format("LoadSharedLibrary('%1') failed, reason: %2").arg(path).arg(reason).c_str());
		return nullptr;
	}
	return new SharedLibPosix(handle);
}

} // namespace vx
