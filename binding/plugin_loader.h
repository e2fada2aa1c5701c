#pragma once

// vx.LoadPlugins reaches the plug-in loading of the program through this hook: the program plugs
// its loader in at start-up, so that the module does not depend on the program.
namespace vx::binding {

// Loads the plug-ins of a folder (null: the executable directory); the filter may be null.
using PluginLoader = bool (*)(const char *folder, const char *filter);

// Until a loader is set, vx.LoadPlugins loads nothing.
void SetPluginLoader(PluginLoader loader);
bool LoadPlugins(const char *folder, const char *filter);

} // namespace vx::binding
