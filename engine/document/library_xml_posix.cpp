#include "engine/document/library_xml.h"

#include "engine/foundation/log.h"
#include "engine/foundation/program_library.h"

#include <dlfcn.h>
#include <string>

namespace vx {
namespace {

const XmlLibrary *Find() {
	std::string failure;
	void *handle = OpenProgramLibrary(kXmlLibraryName, failure);
	if (!handle) {
		error("Failed to load the XML library", failure.empty() ? kXmlLibraryName : failure.c_str());
		return nullptr;
	}
	const auto table = reinterpret_cast<XmlTableFunction>(dlsym(handle, kXmlTableSymbol));
	const XmlLibrary *found = table ? table(sizeof(XmlLibrary)) : nullptr;
	if (!found)
		error("Failed to load the XML library", "the shared object is of another build");
	return found;
}

} // namespace

const XmlLibrary *LoadXmlLibrary() {
	static const XmlLibrary *const library = Find();
	return library;
}

} // namespace vx
