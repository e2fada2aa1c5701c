#include "engine/input/native_devices.h"
#include "engine/window/library_sdl.h"

namespace vx::input {

void NativeMouse::OnMotion(int x, int y) {
	live_x.store(x, std::memory_order_relaxed);
	live_y.store(y, std::memory_order_relaxed);
}

void NativeMouse::OnButton(int button, bool down) {
	const uint8_t value = down ? 1 : 0;
	if (button == SDL_BUTTON_LEFT)
		live_left.store(value);
	else if (button == SDL_BUTTON_RIGHT)
		live_right.store(value);
	else if (button == SDL_BUTTON_MIDDLE)
		live_middle.store(value);
}

void NativeMouse::OnWheel(float horizontal, float vertical) {
	horizontal_wheel_accumulator.fetch_add(horizontal);
	wheel_accumulator.fetch_add(vertical);
}

void NativeMouse::Update(Window::Handle window) {
	State read = Current();
	read.left = live_left.load();
	read.right = live_right.load();
	read.middle = live_middle.load();
	read.wheel = wheel_accumulator.exchange(0);
	read.horizontal_wheel = horizontal_wheel_accumulator.exchange(0);
	if (window) {
		// Client coordinates, not clamped to the client area; y grows upwards from the bottom edge.
		int width = 0, height = 0;
		Sdl().GetWindowSize(static_cast<SDL_Window *>(window), &width, &height);
		read.x = float(live_x.load(std::memory_order_relaxed));
		// In floats: a pushed event may carry any int, whose difference would overflow.
		read.y = float(height) - float(live_y.load(std::memory_order_relaxed));
	}
	Advance(read);
}

} // namespace vx::input
