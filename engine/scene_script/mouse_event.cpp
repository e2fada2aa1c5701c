/*
 * Builds one record from the mouse's current and previous states, then compares the two halves to
 * set the type bits, so whoever gets the record has the change together with the values behind it.
 */
#include "engine/scene_script/mouse_event.h"

#include "engine/input/device.h"

namespace vx::core {

namespace {

using input::Device;

// Left and middle held together give 1 | 4 = 5.
uint8_t Buttons(bool left, bool right, bool middle) {
	return uint8_t((left ? MouseEventLeftButton : 0) | (right ? MouseEventRightButton : 0) |
	               (middle ? MouseEventMiddleButton : 0));
}

} // namespace

MouseEvent ReadMouseEvent(const Device &mouse) {
	MouseEvent event;
	event.state.buttons = Buttons(mouse.IsButtonDown(Device::Button0), mouse.IsButtonDown(Device::Button1),
	                              mouse.IsButtonDown(Device::Button2));
	event.state.x = mouse.GetValue(Device::InputAxisX);
	event.state.y = mouse.GetValue(Device::InputAxisY);
	event.state.wheel = mouse.GetValue(Device::InputRotY);
	event.last_state.buttons = Buttons(mouse.WasButtonDown(Device::Button0), mouse.WasButtonDown(Device::Button1),
	                                   mouse.WasButtonDown(Device::Button2));
	event.last_state.x = mouse.GetLastValue(Device::InputAxisX);
	event.last_state.y = mouse.GetLastValue(Device::InputAxisY);
	event.last_state.wheel = mouse.GetLastValue(Device::InputRotY);
	const MouseState &now = event.state, &before = event.last_state;
	// The comparison is exact, so the smallest difference counts. Moving the cursor while pressing
	// a button sets both bits, 1 | 2 = 3.
	if (now.x != before.x || now.y != before.y || now.wheel != before.wheel)
		event.type |= MouseEventMove;
	// A release differs as much as a press does, so both set Click.
	if (now.buttons != before.buttons)
		event.type |= MouseEventClick;
	return event;
}

} // namespace vx::core
