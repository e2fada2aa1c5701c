#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/input/device.h"
#include "engine/input/device_desc.h"
#include "engine/window/window.h"

namespace vx::input {

// A device a plug-in registered; the system neither holds nor releases it.
struct PluginDevice {
	string id;
	Device *device = nullptr;
};

// The process's input system: owns and names the devices, follows the bound window and publishes
// typed text. Made once at start-up and never deleted.
class System {
public:
	System();
	System(const System &) = delete;
	System &operator=(const System &) = delete;
	virtual ~System();

	virtual const char *GetImplementationName() const { return "native"; }
	// Polls every device of the implementation against the bound window.
	virtual void Update() = 0;
	// Binds the devices to that native window; null unbinds.
	virtual void SetWindow(Window::Handle window) = 0;
	// The bound window; null when unbound.
	virtual Window::Handle GetWindow() const = 0;
	// Appends a description of each available device.
	virtual void GetDevices(vector<DeviceDesc> &devices) const = 0;
	// The device of that id, kept alive by the system; null for an unknown id.
	virtual Device *GetDevice(const char *id) = 0;

	// Emitted with each typed character, as the UTF-8 text of one code point, on the pumping thread.
	Signal1<string> &GetTextInputSignal() { return text_input_signal; }

	// Plug-ins add their devices here, under the system lock.
	vector<PluginDevice> plugin_devices;

protected:
	// The first entry with that id, or null.
	Device *FindPluginDevice(const char *id) const;
	void AppendPluginDeviceDescs(vector<DeviceDesc> &devices) const;

	Signal1<string> text_input_signal;
	mutable critical_section lock;
};

// The system on the platform's devices.
System *NewNativeInputSystem();

// Set by start-up; null before.
System *GetInputSystem();
void SetInputSystem(System *system);

} // namespace vx::input

namespace vx {

// The process's input system and its keyboard and mouse; null before start-up made them.
input::System *GetInputSystem();
input::Device *GetKeyboard();
input::Device *GetMouse();

} // namespace vx
