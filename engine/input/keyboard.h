#pragma once

#include "engine/input/device.h"

#include <cstdint>
#include <mutex>

namespace vx::input {

// The key states of a keyboard, one byte per key code (1 down); the platform layer fills the
// current states in its Update.
class Keyboard : public Device {
public:
	Type GetType() const override { return TypeKeyboard; }
	const char *GetName() const override { return "Keyboard"; }

	bool IsDown(KeyCode key) const override;
	bool WasDown(KeyCode key) const override;
	void SyncLastState() override;

protected:
	static bool Valid(KeyCode key) { return unsigned(key) < unsigned(KeyLast); }

	// Queries come from other threads than the update: the states change under this lock.
	mutable std::mutex state_lock;
	uint8_t current[KeyLast] = {};
	uint8_t last[KeyLast] = {};
};

} // namespace vx::input
