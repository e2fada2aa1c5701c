#pragma once

#include "engine/input/device.h"

#include <cstdint>

namespace vx::input {

// The key states of a keyboard, one byte per key code (1 down); the platform layer fills the
// current states in its Update.
class Keyboard : public Device {
public:
	Type GetType() const override { return TypeKeyboard; }
	const char *GetName() const override { return "Keyboard"; }

	bool IsDown(KeyCode key) const override { return Valid(key) && current[key] != 0; }
	bool WasDown(KeyCode key) const override { return Valid(key) && last[key] != 0; }
	void SyncLastState() override;

protected:
	static bool Valid(KeyCode key) { return unsigned(key) < unsigned(KeyLast); }

	uint8_t current[KeyLast] = {};
	uint8_t last[KeyLast] = {};
};

} // namespace vx::input
