#pragma once

#include "engine/input/device.h"

#include <cstdint>
#include <mutex>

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

	float GetValue(InputCode code) const override { return ValueOf(Current(), code); }
	float GetLastValue(InputCode code) const override { return ValueOf(Last(), code); }
	bool IsButtonDown(ButtonCode button) const override { return ButtonOf(Current(), button); }
	bool WasButtonDown(ButtonCode button) const override { return ButtonOf(Last(), button); }
	void SyncLastState() override;

protected:
	static float ValueOf(const State &state, InputCode code);
	static bool ButtonOf(const State &state, ButtonCode button);

	// Copies taken under the state lock: queries come from other threads than the update.
	State Current() const;
	State Last() const;
	// Makes the state read the current one and the current one the last.
	void Advance(const State &read);

	mutable std::mutex state_lock;
	State current, last;
};

} // namespace vx::input
