#pragma once

#include <cstddef>
#include <cstdint>

// What a plug-in library shares with the host. A plug-in is a shared library that exports, with C
// linkage:
//   vx::PluginDescription PluginGetDescription();
//   int32_t PluginLoad(vx::HostServiceQuery query);   // 0 when the plug-in is ready
//   void PluginUnload();
namespace vx {

inline constexpr int32_t plugin_api_version = 1;
// Set in the flags of every plug-in built for this host; a plug-in without it is refused.
inline constexpr uint64_t plugin_flag_compatible_build = 2;

// The plug-in's object for its interface. The result points to that interface's class
// (e.g. a vx::IAudioCodec*), converted to void*.
using PluginInstanceFunction = void *(*)();

// Returned by value; the texts and the instance function live in the plug-in library.
struct PluginDescription {
	int32_t api_version; // plugin_api_version
	const char *name;    // unique among the loaded plug-ins
	const char *version;
	const char *comment;        // shown in brackets after the name in the log
	const char *interface_name; // "IAudioCodec", "IPictureCodec", "IFrameRenderer" or "IPhysicSystemPlugin"
	const void *reserved_a;     // not read by the host
	const void *reserved_b;     // not read by the host
	uint64_t flags;             // plugin_flag_compatible_build, other bits free
	PluginInstanceFunction instance;
	const void *reserved_c; // not read by the host
};

static_assert(sizeof(PluginDescription) == 80);
static_assert(offsetof(PluginDescription, name) == 8);
static_assert(offsetof(PluginDescription, interface_name) == 32);
static_assert(offsetof(PluginDescription, flags) == 56);
static_assert(offsetof(PluginDescription, instance) == 64);

// Answers a host service by its name ("TypeRegistry", "Log", "Filesystem", "Task", "Timer",
// "ComponentFactory", "Input", "ImGui"), or null.
using HostServiceQuery = void *(*)(const char *name);

using PluginGetDescriptionFunction = PluginDescription (*)();
using PluginLoadFunction = int32_t (*)(HostServiceQuery query);
using PluginUnloadFunction = void (*)();

// The description of a plug-in built for this host, at version "1.0".
constexpr PluginDescription DescribePlugin(const char *name, const char *comment, const char *interface_name,
                                           PluginInstanceFunction instance) {
	PluginDescription description = {};
	description.api_version = plugin_api_version;
	description.name = name;
	description.version = "1.0";
	description.comment = comment;
	description.interface_name = interface_name;
	description.flags = plugin_flag_compatible_build;
	description.instance = instance;
	return description;
}

} // namespace vx

// The three entry points of a plug-in that has nothing to do when it is loaded and unloaded,
// described as DescribePlugin says.
#define VX_PLUGIN_ENTRY_POINTS(name, comment, interface_name, instance)                                                \
	extern "C" __attribute__((visibility("default"))) vx::PluginDescription PluginGetDescription() {                   \
		return vx::DescribePlugin(name, comment, interface_name, instance);                                            \
	}                                                                                                                  \
	extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(vx::HostServiceQuery) { return 0; }           \
	extern "C" __attribute__((visibility("default"))) void PluginUnload() {}
