#pragma once

namespace vx::core {

// Loads and registers every plug-in library ("*.so") of the folder, or of the executable
// directory when no folder is given. The filter is accepted for callers but restricts nothing.
// False when the folder could not be listed.
bool LoadPlugins(const char *folder = nullptr, const char *filter = nullptr);

} // namespace vx::core
