#pragma once

namespace vx {

// An opened shared library; deleting it closes the library.
class ISharedLib {
public:
	virtual ~ISharedLib() = default;
	// The address of an exported symbol, or null.
	virtual void *GetFunction(const char *name) = 0;
};

// Null when the system cannot load it; the system's reason is then logged as an error.
ISharedLib *LoadSharedLibrary(const char *path);

} // namespace vx
