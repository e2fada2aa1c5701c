#pragma once

// An input system bound to a hidden window of its own, whose pump feeds it the pushed events.

#include "engine/input/input_system.h"
#include "engine/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

struct BoundSystem {
	BoundSystem() {
		window = NewWindow(64, 48, 32, Window::Hidden);
		EXPECT_NE(GetWindowHandle(window), nullptr);
		// Nothing left over from an earlier case reaches this one.
		UpdateWindow(window);
		system.reset(input::NewNativeInputSystem());
		system->SetWindow(GetWindowHandle(window));
		system->Update();
	}
	~BoundSystem() {
		system.reset();
		DeleteWindow(window);
	}

	// Pumps the queued events, then updates the devices once.
	void Frame() {
		UpdateWindow(window);
		system->Update();
	}
	uint32_t WindowId() const { return SDL_GetWindowID(static_cast<SDL_Window *>(GetWindowHandle(window))); }

	input::Device &Keyboard() { return *system->GetDevice("keyboard"); }
	input::Device &Mouse() { return *system->GetDevice("mouse"); }

	Window *window = nullptr;
	std::unique_ptr<input::System> system;
};

inline void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

inline void PushKey(SDL_Scancode scancode, bool down) {
	SDL_Event event{};
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.scancode = scancode;
	Push(event);
}

// Over the window of that SDL id.
inline void PushMotion(uint32_t window, int x, int y) {
	SDL_Event event{};
	event.type = SDL_MOUSEMOTION;
	event.motion.windowID = window;
	event.motion.x = x;
	event.motion.y = y;
	Push(event);
}

inline void PushButton(uint8_t button, bool down) {
	SDL_Event event{};
	event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.button = button;
	event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	Push(event);
}

} // namespace vx::test
