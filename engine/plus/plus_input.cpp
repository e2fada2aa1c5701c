/*
 * Answers input queries from the current keyboard and mouse, looked up afresh on each call, and
 * runs the script's clock. A missing device reads as zero or as not pressed.
 */
#include "engine/plus/controller_input.h"
#include "engine/plus/plus.h"

namespace vx {

input::Device *Plus::GetKeyboard() const { return Keyboard(); }

input::Device *Plus::GetMouse() const { return Mouse(); }

void Plus::GetMousePos(float &x, float &y) const {
	const input::Device *mouse = Mouse();
	// Both outputs are written even without a mouse, so 0 may also mean that there is none.
	x = mouse ? mouse->GetValue(input::Device::InputAxisX) : 0.f;
	y = mouse ? mouse->GetValue(input::Device::InputAxisY) : 0.f;
}

void Plus::GetMouseDt(float &dx, float &dy) const {
	const input::Device *mouse = Mouse();
	dx = mouse ? mouse->GetDelta(input::Device::InputAxisX) : 0.f;
	dy = mouse ? mouse->GetDelta(input::Device::InputAxisY) : 0.f;
}

bool Plus::MouseButtonDown(input::Device::ButtonCode button) const {
	const input::Device *mouse = Mouse();
	return mouse && mouse->IsButtonDown(button);
}

bool Plus::KeyDown(input::Device::KeyCode key) const {
	const input::Device *keyboard = Keyboard();
	return keyboard && keyboard->IsDown(key);
}

bool Plus::KeyPress(input::Device::KeyCode key) const {
	const input::Device *keyboard = Keyboard();
	// True for the press edge, not while the key stays down; IsAppEnded tests Escape through this.
	return keyboard && keyboard->WasPressed(key);
}

bool Plus::KeyReleased(input::Device::KeyCode key) const {
	const input::Device *keyboard = Keyboard();
	return keyboard && keyboard->WasReleased(key);
}

void Plus::ResetClock() { clock.Reset(); }

time Plus::UpdateClock() {
	// The update must come first, as the delta returned is the one it has just measured.
	clock.Update();
	return clock.GetDelta();
}

} // namespace vx
