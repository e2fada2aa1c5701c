#pragma once

#include "engine/reflection/type_name.h"

#include <cstdint>

namespace vx::input {
class Device;
}

namespace vx::core {

// Bits of MouseState::buttons.
enum MouseEventButton : uint8_t {
	MouseEventNoButton = 0,
	MouseEventLeftButton = 1,
	MouseEventRightButton = 2,
	MouseEventMiddleButton = 4,
};

// Bits of MouseEvent::type.
enum MouseEventType : uint8_t {
	MouseEventNone = 0,
	MouseEventMove = 1,
	MouseEventClick = 2,
};

// The "mouse" device at one input update: the buttons down, the cursor (y up from the bottom of
// the client area) and the wheel's notches.
struct MouseState {
	uint8_t buttons = MouseEventNoButton;
	float x = 0;
	float y = 0;
	float wheel = 0;
};

// What changed for the mouse between the last two input updates, handed to scripts every frame.
struct MouseEvent {
	uint8_t type = MouseEventNone;
	MouseState state;
	MouseState last_state;
};

constexpr const char *ReflectedTypeName(TypeTag<MouseEvent>) { return "vx::core::MouseEvent"; }

static_assert(sizeof(MouseEvent) == 36, "scripts and documents see a 36-byte record");

// The event of the device's current and previous states: Move when the cursor or the wheel moved,
// plus Click when the buttons differ.
MouseEvent ReadMouseEvent(const input::Device &mouse);

} // namespace vx::core
