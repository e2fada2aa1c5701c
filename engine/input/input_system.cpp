/*
 * Finds and lists the devices plug-ins add, and keeps the process-wide system pointer. The
 * keyboard and mouse helpers read that pointer on each call and ask the system for the device by
 * its id, so they answer null until SetInputSystem has stored one.
 */
#include "engine/input/input_system.h"

#include <atomic>
#include <cstring>

namespace vx::input {

System::System() { plugin_devices.reserve(16); }

System::~System() = default;

// Walks the list without taking the lock, so the caller must hold it, as NativeSystem::GetDevice
// does. Ids are compared case-sensitively.
Device *System::FindPluginDevice(const char *id) const {
	if (!id)
		return nullptr;
	for (uint32_t i = 0; i < plugin_devices.size(); ++i)
		if (std::strcmp(plugin_devices[i].id.text(), id) == 0)
			return plugin_devices[i].device;
	return nullptr;
}

void System::AppendPluginDeviceDescs(vector<DeviceDesc> &devices) const {
	for (uint32_t i = 0; i < plugin_devices.size(); ++i)
		devices.push_back({plugin_devices[i].id, plugin_devices[i].device->GetName()});
}

namespace {
std::atomic<System *> process_input_system{nullptr};
}

System *GetInputSystem() { return process_input_system.load(); }
void SetInputSystem(System *system) { process_input_system.store(system); }

} // namespace vx::input

namespace vx {

input::System *GetInputSystem() { return input::GetInputSystem(); }

input::Device *GetKeyboard() {
	input::System *system = input::GetInputSystem();
	return system ? system->GetDevice("keyboard") : nullptr;
}

input::Device *GetMouse() {
	input::System *system = input::GetInputSystem();
	return system ? system->GetDevice("mouse") : nullptr;
}

} // namespace vx
