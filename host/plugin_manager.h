#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "host/plugin_interface.h"
#include "host/shared_library.h"

namespace vx {

// Why a library was, or was not, taken as a plug-in.
enum ManagerLoadCode {
	ManagerLoadOK = 0,
	ManagerLoadFileNotFound = 1,
	ManagerLoadMissingDescription = 2,
	ManagerLoadMissingLoadEntryPoint = 3,
	ManagerLoadMissingUnloadEntryPoint = 4,
	ManagerLoadIncompatibleApiVersion = 5,
	ManagerLoadIncompatibleBuild = 6,
};

// "Load OK", "Plugin file not found", ... ; "ManagerLoadCode_Unknown" for other values.
const char *GetManagerLoadCodeName(int code);

// A loaded plug-in library with its accepted description. Deleting it closes the library without
// calling its "PluginUnload".
class Plugin {
public:
	Plugin(const string &path, ISharedLib *library) : path(path), library(library) {}
	~Plugin() { delete library; }
	Plugin(const Plugin &) = delete;
	Plugin &operator=(const Plugin &) = delete;

	// The description texts; empty when the plug-in gave none.
	const char *GetName() const;
	const char *GetVersion() const;
	const char *GetComment() const;
	const char *GetInterfaceName() const;

	string path;
	ISharedLib *library;
	PluginDescription description = {};
	PluginLoadFunction load = nullptr;
	PluginUnloadFunction unload = nullptr;
	// The object the plug-in handed to an engine list; null when none is held there.
	void *implementation = nullptr;
};

// Loads the library and checks its entry points and description. Null on failure, with the
// reason in code when given.
Plugin *LoadPlugin(const char *path, ManagerLoadCode *code = nullptr);

// The registered plug-ins of the process, in registration order.
class PluginManager {
public:
	enum RegisterResult {
		Registered = 0,
		RefusedAsDuplicate = 1,
		RefusedByLoad = 2,
	};

	PluginManager() = default;
	// Unloads what is still loaded (when the program ends without its shut-down).
	~PluginManager() { UnloadAll(); }
	PluginManager(const PluginManager &) = delete;
	PluginManager &operator=(const PluginManager &) = delete;

	Plugin *Find(const char *name) const;
	// Calls the plug-in's "PluginLoad" unless its name is taken. The manager owns the plug-in only
	// when the result is Registered; the caller deletes a refused one.
	int Register(Plugin *plugin);
	// Drops every object the plug-ins gave to the engine, then, in registration order, calls each
	// plug-in's "PluginUnload" and closes its library.
	void UnloadAll();

	uint32_t GetCount() const { return plugins.size(); }
	Plugin *GetPlugin(uint32_t index) const { return plugins[index]; }

private:
	auto_vector<Plugin *> plugins;
};

// The process's plug-in manager.
PluginManager &GetPluginManager();

// The shut-down step for plug-ins: run once the engine no longer uses their objects (after the
// renderer is closed and the workers are stopped).
void UnloadPlugins();

} // namespace vx
