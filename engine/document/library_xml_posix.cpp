/*
 * Opens the XML shared object on the first call and returns that same result, null included, to
 * later callers.
 */
#include "engine/document/library_xml.h"

#include "engine/foundation/program_library.h"

namespace vx {

const XmlLibrary *LoadXmlLibrary() {
	static const XmlLibrary *const library =
	    OpenProgramLibraryTable<XmlLibrary>(kXmlLibraryName, kXmlTableSymbol, "Failed to load the XML library");
	return library;
}

} // namespace vx
