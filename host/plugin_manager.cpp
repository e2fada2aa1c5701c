/*
 * Loads plug-in libraries, checks them, and keeps the accepted ones until they are unloaded.
 * LoadPlugin produces a checked record whose PluginLoad has not run yet; Register refuses a taken
 * name, then runs PluginLoad and takes ownership only if it answers 0. UnloadAll works in two
 * passes: it first withdraws the plug-ins' objects from the engine, then runs PluginUnload and
 * closes the libraries one by one. The description texts live in the library, so they must not be
 * read once it is closed.
 */
#include "host/plugin_manager.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "host/host_services.h"
#include "host/plugin_implementations.h"

#include <cstring>

namespace vx {
namespace {

template <class F> F EntryPoint(ISharedLib &library, const char *name) {
	return reinterpret_cast<F>(library.GetFunction(name));
}

// Stops at the first failure, whose code becomes the reason LoadPlugin reports. The description
// function is called only after all three entry points were found.
ManagerLoadCode CheckPlugin(Plugin &plugin) {
	if (!plugin.library)
		return ManagerLoadFileNotFound;
	auto get_description = EntryPoint<PluginGetDescriptionFunction>(*plugin.library, "PluginGetDescription");
	if (!get_description)
		return ManagerLoadMissingDescription;
	plugin.load = EntryPoint<PluginLoadFunction>(*plugin.library, "PluginLoad");
	if (!plugin.load)
		return ManagerLoadMissingLoadEntryPoint;
	plugin.unload = EntryPoint<PluginUnloadFunction>(*plugin.library, "PluginUnload");
	if (!plugin.unload)
		return ManagerLoadMissingUnloadEntryPoint;
	plugin.description = get_description();
	if (plugin.description.api_version != plugin_api_version)
		return ManagerLoadIncompatibleApiVersion;
	// Only this bit is tested: flags of 3 give 3 & 2 = 2 and pass, flags of 1 give 0 and are
	// refused.
	if (!(plugin.description.flags & plugin_flag_compatible_build))
		return ManagerLoadIncompatibleBuild;
	return ManagerLoadOK;
}

} // namespace

const char *GetManagerLoadCodeName(int code) {
	switch (code) {
	case ManagerLoadOK: return "Load OK";
	case ManagerLoadFileNotFound: return "Plugin file not found";
	case ManagerLoadMissingDescription: return "Missing description";
	case ManagerLoadMissingLoadEntryPoint: return "Missing Load entry point";
	case ManagerLoadMissingUnloadEntryPoint: return "Missing Unload entry point";
	case ManagerLoadIncompatibleApiVersion: return "Incompatible plugin API version";
	case ManagerLoadIncompatibleBuild: return "Incompatible build";
	default: return "ManagerLoadCode_Unknown";
	}
}

const char *Plugin::GetName() const { return text_or_empty(description.name); }
const char *Plugin::GetVersion() const { return text_or_empty(description.version); }
const char *Plugin::GetComment() const { return text_or_empty(description.comment); }
const char *Plugin::GetInterfaceName() const { return text_or_empty(description.interface_name); }

Plugin *LoadPlugin(const char *path, ManagerLoadCode *code) {
	// The working directory stays as it is (other threads resolve relative paths against it):
	// libraries a plug-in depends on are found through its own run path.
	Plugin *plugin = new Plugin(string(path), LoadSharedLibrary(path));
	const ManagerLoadCode result = CheckPlugin(*plugin);
	if (code)
		*code = result;
	if (result != ManagerLoadOK) {
		delete plugin;
		return nullptr;
	}
	return plugin;
}

Plugin *PluginManager::Find(const char *name) const {
	// A null name is compared as empty text, so it finds a plug-in that gave no name.
	const char *wanted = text_or_empty(name);
	for (uint32_t i = 0; i < plugins.size(); ++i)
		if (std::strcmp(plugins[i]->GetName(), wanted) == 0)
			return plugins[i];
	return nullptr;
}

int PluginManager::Register(Plugin *plugin) {
	if (Find(plugin->GetName())) {
		warn(format("Ignoring %1 (already registered)").arg(plugin->GetName()).c_str());
		return RefusedAsDuplicate;
	}
	// The name check comes first, so a duplicate never has its PluginLoad run. A plug-in refused
	// here is not stored, so UnloadAll will not call its PluginUnload.
	if (plugin->load(GetHostService) != 0)
		return RefusedByLoad;
	debug(format(" - Plugin %1 [%2] version %3")
	          .arg(plugin->GetName())
	          .arg(plugin->GetComment())
	          .arg(plugin->GetVersion())
	          .c_str());
	plugins.push_back(plugin);
	return Registered;
}

void PluginManager::UnloadAll() {
	if (plugins.empty())
		return;
	// No engine list may keep an object whose code is about to go.
	for (uint32_t i = 0; i < plugins.size(); ++i)
		core::DropPluginImplementation(*plugins[i]);
	while (!plugins.empty()) {
		// Erasing the front entry moves the next one to index 0, which keeps registration order.
		Plugin *plugin = plugins[0];
		debug(format("Unloading plugin %1 [%2]").arg(plugin->GetName()).arg(plugin->GetComment()).c_str());
		plugin->unload();
		plugins.erase(0u); // deletes the record, which closes the library
	}
}

PluginManager &GetPluginManager() {
	// Built on the first call and destroyed at program exit, where UnloadAll returns at once if
	// UnloadPlugins has already emptied the list.
	static PluginManager manager;
	return manager;
}

void UnloadPlugins() { GetPluginManager().UnloadAll(); }

} // namespace vx
