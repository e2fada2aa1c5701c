#pragma once

#include "engine/input/device.h"

#include <cstdint>

namespace vx::input {

// Cursor position in the bound window's client area (y up from the bottom edge), two wheels in
// notches moved since the previous update, and the left, right and middle buttons.
class Mouse : public Device {
public:
	struct State {
		float x = 0, y = 0, wheel = 0, horizontal_wheel = 0;
		uint8_t left = 0, right = 0, middle = 0;
	};

	Type GetType() const override { return TypeMouse; }
	const char *GetName() const override { return "mouse"; }

	float GetValue(InputCode code) const override { return ValueOf(current, code); }
	float GetLastValue(InputCode code) const override { return ValueOf(last, code); }
	bool IsButtonDown(ButtonCode button) const override { return ButtonOf(current, button); }
	bool WasButtonDown(ButtonCode button) const override { return ButtonOf(last, button); }
	void SyncLastState() override { last = current; }

protected:
	static float ValueOf(const State &state, InputCode code);
	static bool ButtonOf(const State &state, ButtonCode button);

	State current, last;
};

} // namespace vx::input
