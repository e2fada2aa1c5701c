/*
 * Answers key queries under the state lock; an invalid code reads as up, and after SyncLastState
 * no key shows a change.
 */
#include "engine/input/keyboard.h"

#include <cstring>

namespace vx::input {

bool Keyboard::IsDown(KeyCode key) const {
	std::lock_guard held(state_lock);
	return Valid(key) && current[key] != 0;
}

bool Keyboard::WasDown(KeyCode key) const {
	std::lock_guard held(state_lock);
	return Valid(key) && last[key] != 0;
}

void Keyboard::SyncLastState() {
	std::lock_guard held(state_lock);
	std::memcpy(last, current, sizeof(current));
}

} // namespace vx::input
