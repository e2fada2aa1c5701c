#pragma once

namespace vx {

// The zip driver's libraries, minizip and zlib, are loaded when an archive is first opened or
// inflated, not at the program's start: the program defines the entry points the driver calls,
// each forwarding to its library, loaded on the first call. True once both are loaded; when one
// cannot be loaded the failure is logged once ("Failed to load minizip", "Failed to load zlib")
// and its entry points answer errors, so that no archive opens.
bool LoadZipLibraries();

} // namespace vx
