#pragma once

namespace vx::core {

// Recast and Detour are loaded when a navigation mesh is first built or queried, not at the
// program's start: the program defines the entry points the navigation code calls, each
// forwarding to its library, loaded on the first call. True once both are loaded; when one cannot
// be loaded the failure is logged once ("Failed to load Recast", "Failed to load Detour") and its
// entry points answer failure, so that no mesh is built and no path found.
bool LoadNavigationLibraries();

} // namespace vx::core
