#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/foundation/utf8.h"
#include "engine/input/input_system.h"
#include "engine/input/native_devices.h"
#include "engine/window/library_sdl.h"
#include "engine/window/window_signals.h"

#include <cstring>
#include <algorithm>
#include <mutex>
#include <vector>

namespace vx::input {
namespace {

constexpr uint32_t pad_slots = 4;

// A joystick found at construction: its name, its id and the SDL instance that opens it.
struct JoystickDesc {
	string name;
	string id;
	int32_t instance_id = -1;
};

class NativeSystem : public System {
public:
	NativeSystem() {
		mouse = new NativeMouse;
		keyboard = new NativeKeyboard;
		platform_event_signal.Connect(this, &NativeSystem::OnPlatformEvent);
	}

	~NativeSystem() override {
		platform_event_signal.DisconnectInstance(this);
		for (uint32_t i = pad_slots; i-- > 0;)
			pads[i] = nullptr;
		keyboard = nullptr;
		mouse = nullptr;
		joystick_devices.clear();
		if (haptics_started)
			Sdl().QuitSubSystem(SDL_INIT_HAPTIC);
		if (controllers_started)
			Sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
	}

	void SetWindow(Window::Handle handle) override {
		std::lock_guard guard(lock);
		window = handle;
		window_changed = true;
	}

	Window::Handle GetWindow() const override {
		std::lock_guard guard(lock);
		return window;
	}

	void Update() override {
		std::lock_guard guard(lock);
		// Without a window every device keeps its states: keys held at a focus loss stay down.
		if (!window)
			return;
		StartDevices();
		if (controllers_started)
			Sdl().GameControllerUpdate();
		ForEachDevice([this](Device &device, bool positional) { device.Update(positional ? window : nullptr); });
		if (window_changed) {
			// A new window or focus change shows no edges.
			window_changed = false;
			ForEachDevice([](Device &device, bool) { device.SyncLastState(); });
		}
	}

	void GetDevices(vector<DeviceDesc> &devices) const override {
		std::lock_guard guard(lock);
		StartDevices();
		devices.reserve(16);
		devices.push_back({"mouse", "Mouse"});
		devices.push_back({"keyboard", "Keyboard"});
		for (uint32_t n = 0; n < pad_slots; ++n)
			if (PadConnected(n))
				devices.push_back({format("xinput%1").arg(n), format("XINPUT%1").arg(n)});
		for (const JoystickDesc &desc : joysticks)
			devices.push_back({desc.id, desc.name});
		AppendPluginDeviceDescs(devices);
	}

	Device *GetDevice(const char *id) override {
		if (!id)
			return nullptr;
		std::lock_guard guard(lock);
		if (std::strcmp(id, "mouse") == 0)
			return mouse.get();
		if (std::strcmp(id, "keyboard") == 0)
			return keyboard.get();
		// Pads and joysticks are SDL's: without it only plug-in devices remain.
		if (!StartDevices())
			return FindPluginDevice(id);
		for (uint32_t n = 0; n < pad_slots; ++n)
			if (std::strcmp(id, format("xinput%1").arg(n).c_str()) == 0) {
				if (!pads[n])
					pads[n] = new NativePad(n);
				return pads[n].get();
			}
		for (size_t i = 0; i < joysticks.size(); ++i) {
			if (std::strcmp(id, joysticks[i].id.text()) != 0)
				continue;
			if (!joystick_devices[i]) {
				shared_ptr<NativeJoystick> device = new NativeJoystick(joysticks[i].name);
				// A joystick that is gone answers null; the next request tries again.
				if (!device->Open(joysticks[i].instance_id))
					return nullptr;
				joystick_devices[i] = device;
			}
			return joystick_devices[i].get();
		}
		return FindPluginDevice(id);
	}

private:
	// Game controllers and force feedback start when the system is first used with a window or
	// asked for its devices, not for every script: starting them costs milliseconds and loads SDL.
	// Called under the system lock; false when SDL could not be loaded.
	bool StartDevices() const {
		if (devices_started)
			return sdl_ready;
		devices_started = true;
		sdl_ready = LoadSdl();
		if (!sdl_ready) {
			error("Failed to start the game controller system", "SDL could not be loaded");
			return false;
		}
		// Joysticks keep reporting while the window is in the background, as DirectInput's
		// background level does.
		Sdl().SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
		Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
		controllers_started = Sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
		if (!controllers_started)
			error("Failed to start the game controller system", Sdl().GetError());
		haptics_started = Sdl().InitSubSystem(SDL_INIT_HAPTIC) == 0;
		if (!haptics_started)
			debug("No force feedback", Sdl().GetError());
		EnumerateJoysticks();
		joystick_devices.resize(joysticks.size());
		return true;
	}

	void EnumerateJoysticks() const {
		if (!controllers_started)
			return;
		const int count = Sdl().NumJoysticks();
		for (int i = 0; i < count; ++i) {
			const char *name = Sdl().JoystickNameForIndex(i);
			const string product = text_or_empty(name);
			// Controllers of the same product share one entry, the first one found.
			bool listed = false;
			for (const JoystickDesc &desc : joysticks)
				listed = listed || std::strcmp(desc.name.text(), product.text()) == 0;
			if (listed)
				continue;
			joysticks.push_back(
			    {product, format("dinput%1").arg(uint32_t(joysticks.size())), Sdl().JoystickGetDeviceInstanceID(i)});
		}
	}

	bool PadConnected(uint32_t n) const {
		if (pads[n])
			return pads[n]->IsConnected();
		// An unrequested slot is listed when it would find a controller.
		uint32_t seen = 0;
		const int count = controllers_started ? Sdl().NumJoysticks() : 0;
		for (int i = 0; i < count; ++i)
			if (Sdl().IsGameController(i) && seen++ == n)
				return true;
		return false;
	}

	// Calls the function for the mouse (the one device positioned in the window), the keyboard,
	// every created pad and every created joystick, each held while it runs.
	template <class Function> void ForEachDevice(Function function) {
		shared_ptr<Device> held = mouse;
		function(*held, true);
		held = keyboard;
		function(*held, false);
		for (shared_ptr<NativePad> &pad : pads)
			if ((held = pad))
				function(*held, false);
		for (shared_ptr<NativeJoystick> &joystick : joystick_devices)
			if ((held = joystick))
				function(*held, false);
	}

	// On the pumping thread, without the system lock: the devices' live states are atomic.
	void OnPlatformEvent(const void *record) {
		const SDL_Event &event = *static_cast<const SDL_Event *>(record);
		switch (event.type) {
		case SDL_KEYDOWN:
		case SDL_KEYUP: {
			// Read as a number: a pushed event may carry any value in the enumeration's place.
			int scancode = 0;
			std::memcpy(&scancode, &event.key.keysym.scancode, sizeof(scancode));
			keyboard->OnKey(scancode, event.type == SDL_KEYDOWN);
		} break;
		case SDL_MOUSEMOTION: mouse->OnMotion(event.motion.x, event.motion.y); break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP: mouse->OnButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN); break;
		case SDL_MOUSEWHEEL: {
			const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
			mouse->OnWheel(sign * event.wheel.preciseX, sign * event.wheel.preciseY);
			break;
		}
		case SDL_TEXTINPUT: EmitText(event.text.text); break;
		default: break;
		}
	}

	// One signal per code point.
	void EmitText(const char *text) {
		const size_t length = strnlen(text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
		size_t at = 0;
		while (at < length) {
			uint32_t code_point = 0;
			const uint32_t size = utf8_decode(text + at, code_point);
			char one[5] = {};
			std::memcpy(one, text + at, std::min<size_t>(size, length - at));
			at += size;
			text_input_signal.Emit(string(one));
		}
	}

	// Set by the first StartDevices, from const queries too.
	mutable bool devices_started = false;
	mutable bool sdl_ready = false;
	mutable bool controllers_started = false;
	mutable bool haptics_started = false;
	Window::Handle window = nullptr;
	// Set by every SetWindow; the next update with a window synchronises every device.
	bool window_changed = false;
	shared_ptr<NativeMouse> mouse;
	shared_ptr<NativeKeyboard> keyboard;
	shared_ptr<NativePad> pads[pad_slots];
	mutable std::vector<JoystickDesc> joysticks;
	mutable std::vector<shared_ptr<NativeJoystick>> joystick_devices;
};

} // namespace

System *NewNativeInputSystem() { return new NativeSystem; }

} // namespace vx::input
