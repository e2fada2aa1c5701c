#include "engine/input/native_devices.h"
#include "engine/window/library_sdl.h"

#include <cstring>

namespace vx::input {
namespace {

// The scancodes behind each key code; a key is down while any of them is. Letters are looked up
// through the layout, so that they follow it as the key names do.
struct KeyScancodes {
	SDL_Scancode first, second;
};

void ScancodesOf(Device::KeyCode key, KeyScancodes &out) {
	static const SDL_Scancode fixed[Device::KeyA] = {
	    SDL_SCANCODE_LSHIFT,
	    SDL_SCANCODE_RSHIFT,
	    SDL_SCANCODE_LCTRL,
	    SDL_SCANCODE_RCTRL,
	    SDL_SCANCODE_LALT,
	    SDL_SCANCODE_RALT,
	    SDL_SCANCODE_LGUI,
	    SDL_SCANCODE_RGUI,
	    SDL_SCANCODE_TAB,
	    SDL_SCANCODE_CAPSLOCK,
	    SDL_SCANCODE_SPACE,
	    SDL_SCANCODE_BACKSPACE,
	    SDL_SCANCODE_INSERT,
	    SDL_SCANCODE_DELETE,
	    SDL_SCANCODE_HOME,
	    SDL_SCANCODE_END,
	    SDL_SCANCODE_PAGEUP,
	    SDL_SCANCODE_PAGEDOWN,
	    SDL_SCANCODE_UP,
	    SDL_SCANCODE_DOWN,
	    SDL_SCANCODE_LEFT,
	    SDL_SCANCODE_RIGHT,
	    SDL_SCANCODE_ESCAPE,
	    SDL_SCANCODE_F1,
	    SDL_SCANCODE_F2,
	    SDL_SCANCODE_F3,
	    SDL_SCANCODE_F4,
	    SDL_SCANCODE_F5,
	    SDL_SCANCODE_F6,
	    SDL_SCANCODE_F7,
	    SDL_SCANCODE_F8,
	    SDL_SCANCODE_F9,
	    SDL_SCANCODE_F10,
	    SDL_SCANCODE_F11,
	    SDL_SCANCODE_F12,
	    SDL_SCANCODE_PRINTSCREEN,
	    SDL_SCANCODE_SCROLLLOCK,
	    SDL_SCANCODE_PAUSE,
	    SDL_SCANCODE_NUMLOCKCLEAR,
	    SDL_SCANCODE_RETURN,
	    // The numbered keys read the digit row, as the engine has always mapped them.
	    SDL_SCANCODE_0,
	    SDL_SCANCODE_1,
	    SDL_SCANCODE_2,
	    SDL_SCANCODE_3,
	    SDL_SCANCODE_4,
	    SDL_SCANCODE_5,
	    SDL_SCANCODE_6,
	    SDL_SCANCODE_7,
	    SDL_SCANCODE_8,
	    SDL_SCANCODE_9,
	    SDL_SCANCODE_KP_PLUS,
	    SDL_SCANCODE_KP_MINUS,
	    SDL_SCANCODE_KP_MULTIPLY,
	    SDL_SCANCODE_KP_DIVIDE,
	    SDL_SCANCODE_RETURN,
	};
	if (key >= Device::KeyA) {
		out = {Sdl().GetScancodeFromKey(SDL_Keycode(SDLK_a + (key - Device::KeyA))), SDL_SCANCODE_UNKNOWN};
		return;
	}
	out = {fixed[key], SDL_SCANCODE_UNKNOWN};
	// Either Enter key sets both Return and Enter.
	if (key == Device::KeyReturn || key == Device::KeyEnter)
		out.second = SDL_SCANCODE_KP_ENTER;
}

} // namespace

void NativeKeyboard::OnKey(int scancode, bool down) {
	if (scancode > 0 && scancode < scancode_count)
		live[scancode].store(down ? 1 : 0, std::memory_order_relaxed);
}

void NativeKeyboard::Update(Window::Handle) {
	uint8_t read[KeyLast];
	for (int key = 0; key < KeyLast; ++key) {
		KeyScancodes codes;
		ScancodesOf(KeyCode(key), codes);
		const bool down = (codes.first > 0 && live[codes.first].load(std::memory_order_relaxed)) ||
		                  (codes.second > 0 && live[codes.second].load(std::memory_order_relaxed));
		read[key] = down ? 1 : 0;
	}
	std::lock_guard held(state_lock);
	std::memcpy(last, current, sizeof(current));
	std::memcpy(current, read, sizeof(current));
}

} // namespace vx::input
