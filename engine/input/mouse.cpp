/*
 * Keeps the current and last mouse states and answers queries from copies, so ValueOf and ButtonOf
 * run without the lock. Codes they do not handle read as 0 or not pressed.
 */
#include "engine/input/mouse.h"

namespace vx::input {

Mouse::State Mouse::Current() const {
	std::lock_guard held(state_lock);
	return current;
}

Mouse::State Mouse::Last() const {
	std::lock_guard held(state_lock);
	return last;
}

void Mouse::Advance(const State &read) {
	std::lock_guard held(state_lock);
	// Must come before current is overwritten, or the previous state would be lost.
	last = current;
	current = read;
}

void Mouse::SyncLastState() {
	std::lock_guard held(state_lock);
	last = current;
}

float Mouse::ValueOf(const State &state, InputCode code) {
	switch (code) {
	case InputAxisX: return state.x;
	case InputAxisY: return state.y;
	// The wheels have no codes of their own here: they answer to the rotation codes.
	case InputRotX: return state.horizontal_wheel;
	case InputRotY: return state.wheel;
	default: return 0;
	}
}

bool Mouse::ButtonOf(const State &state, ButtonCode button) {
	switch (button) {
	case Button0: return state.left != 0;
	case Button1: return state.right != 0;
	case Button2: return state.middle != 0;
	default: return false;
	}
}

} // namespace vx::input
