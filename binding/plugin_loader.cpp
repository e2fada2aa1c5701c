/*
 * Forwards load requests to a replaceable function pointer, answering false while it is null.
 */
#include "binding/plugin_loader.h"

#include <atomic>

namespace vx::binding {
namespace {

std::atomic<PluginLoader> plugin_loader{nullptr};

} // namespace

void SetPluginLoader(PluginLoader loader) { plugin_loader.store(loader); }

bool LoadPlugins(const char *folder, const char *filter) {
	// Read once, so a concurrent SetPluginLoader cannot change the pointer between test and call.
	const PluginLoader loader = plugin_loader.load();
	return loader && loader(folder, filter);
}

} // namespace vx::binding
