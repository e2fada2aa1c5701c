#pragma once

// An input system whose keyboard and mouse hold exactly what a test sets: keys and buttons down,
// and each axis's current and last value. Installed as the process's input system, it is what the
// camera controllers and the GUI read.

#include "engine/input/input_system.h"

#include <cstring>
#include <map>
#include <set>

namespace vx::test {

class ScriptedDevice : public input::Device {
public:
	explicit ScriptedDevice(Type type) : type(type) {}
	Type GetType() const override { return type; }
	const char *GetName() const override { return type == TypeKeyboard ? "keyboard" : "mouse"; }
	void Update(Window::Handle) override {}
	void SyncLastState() override {}

	bool IsDown(KeyCode key) const override { return keys.count(key) != 0; }
	bool IsButtonDown(ButtonCode button) const override { return buttons.count(button) != 0; }
	float GetValue(InputCode code) const override { return Read(values, code); }
	float GetLastValue(InputCode code) const override { return Read(last_values, code); }

	// A movement of (dx, dy) ending at (x, y).
	void Move(float x, float y, float dx, float dy) {
		values[InputAxisX] = x;
		values[InputAxisY] = y;
		last_values[InputAxisX] = x - dx;
		last_values[InputAxisY] = y - dy;
	}
	void Release() {
		keys.clear();
		buttons.clear();
		values.clear();
		last_values.clear();
	}

	std::set<KeyCode> keys;
	std::set<ButtonCode> buttons;
	std::map<InputCode, float> values, last_values;

private:
	static float Read(const std::map<InputCode, float> &map, InputCode code) {
		auto found = map.find(code);
		return found == map.end() ? 0.f : found->second;
	}
	Type type;
};

class ScriptedInput : public input::System {
public:
	void Update() override {}
	void SetWindow(Window::Handle handle) override { window = handle; }
	Window::Handle GetWindow() const override { return window; }
	void GetDevices(vector<input::DeviceDesc> &) const override {}
	input::Device *GetDevice(const char *id) override {
		if (std::strcmp(id, "keyboard") == 0)
			return &keyboard;
		if (std::strcmp(id, "mouse") == 0)
			return &mouse;
		return nullptr;
	}

	ScriptedDevice keyboard{input::Device::TypeKeyboard};
	ScriptedDevice mouse{input::Device::TypeMouse};
	Window::Handle window = nullptr;
};

// The process's one scripted input system, installed at the first call: the controllers look
// their devices up once per process.
inline ScriptedInput &InstallScriptedInput() {
	static ScriptedInput *const input = [] {
		auto *made = new ScriptedInput;
		input::SetInputSystem(made);
		return made;
	}();
	return *input;
}

} // namespace vx::test
