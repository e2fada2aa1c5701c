/*
 * Scans one folder and takes each library through loading and checking, registration with the
 * manager, and handing its object to the engine. A library that fails to load or register is
 * skipped and the scan goes on. True therefore means that the folder was listed, not that a
 * plug-in was taken.
 */
#include "host/load_plugins.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/cfile.h"
#include "engine/io/executable_path.h"
#include "engine/io/path.h"
#include "host/plugin_implementations.h"
#include "host/plugin_manager.h"

namespace vx::core {

bool LoadPlugins(const char *folder, const char *) {
	string directory = io::CleanPath(string(folder && *folder ? folder : io::GetExecutablePath()));
	if (!directory.ends_with("/"))
		directory += "/";
	debug(format("Scanning for plugin in '%1'...").arg(directory).c_str());

	vector<io::DirEntry> files;
	shared_ptr<io::CFile> host_files(new io::CFile());
	if (!host_files->Dir(directory, "*.so", files, io::DirEntry::File))
		return false;

	PluginManager &manager = GetPluginManager();
	for (const io::DirEntry &file : files) {
		const string path = directory + file.GetName();
		ManagerLoadCode code = ManagerLoadOK;
		Plugin *plugin = LoadPlugin(path.c_str(), &code);
		if (!plugin) {
			debug(format("Not a plugin: '%1' (reason: %2)").arg(path).arg(GetManagerLoadCodeName(code)).c_str());
			continue;
		}
		// PluginLoad runs in here, so it has answered 0 before the plug-in is asked for its
		// object.
		if (manager.Register(plugin) != PluginManager::Registered) {
			delete plugin; // closes the library without "PluginUnload"
			continue;
		}
		RegisterPluginImplementation(*plugin);
	}
	return true;
}

} // namespace vx::core
