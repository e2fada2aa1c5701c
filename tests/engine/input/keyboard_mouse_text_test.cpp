/*
 * Tests the native keyboard, mouse and typed text through synthetic SDL events. A test pushes
 * events, then calls Frame, which pumps them and updates the devices; the device then compares its
 * current state with that of the update before to answer presses, releases and deltas. Some tests
 * call UpdateWindow alone, so that events are pumped but the devices are not yet updated. Others
 * take the window away, which makes an update leave the device states as they were.
 */
#include "tests/engine/input/bound_system.h"

#include "engine/foundation/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

namespace {

using vx::input::Device;
using vx::test::BoundSystem;
using vx::test::Push;
using vx::test::PushButton;
using vx::test::PushKey;
using vx::test::PushMotion;

TEST(NativeKeyboard, EachScancodeSetsItsKeyCodesAndNoOthers) {
	struct Case {
		SDL_Scancode scancode;
		std::vector<Device::KeyCode> down;
	};
	const Case cases[] = {
	    {SDL_SCANCODE_LSHIFT, {Device::KeyLShift}},
	    {SDL_SCANCODE_RGUI, {Device::KeyRWin}},
	    {SDL_SCANCODE_DELETE, {Device::KeySuppr}},
	    {SDL_SCANCODE_F12, {Device::KeyF12}},
	    {SDL_SCANCODE_PRINTSCREEN, {Device::KeyPrintScreen}},
	    {SDL_SCANCODE_NUMLOCKCLEAR, {Device::KeyNumLock}},
	    // Either Enter key is both Return and Enter.
	    {SDL_SCANCODE_RETURN, {Device::KeyReturn, Device::KeyEnter}},
	    {SDL_SCANCODE_KP_ENTER, {Device::KeyReturn, Device::KeyEnter}},
	    // The numbered keys are the digit row; the keypad digits set none.
	    {SDL_SCANCODE_5, {Device::KeyNumpad5}},
	    {SDL_SCANCODE_KP_5, {}},
	    {SDL_SCANCODE_KP_DIVIDE, {Device::KeyDiv}},
	    {SDL_SCANCODE_A, {Device::KeyA}},
	    {SDL_SCANCODE_Z, {Device::KeyZ}},
	};
	BoundSystem bound;
	Device &keyboard = bound.Keyboard();
	for (const Case &c : cases) {
		PushKey(c.scancode, true);
		bound.Frame();
		// Goes through all key codes, so a scancode that sets one code too many fails as surely as
		// one that sets none. For the keypad 5 the expected list is empty and every code must read
		// up.
		for (int key = 0; key < Device::KeyLast; ++key) {
			const bool expected = std::find(c.down.begin(), c.down.end(), key) != c.down.end();
			EXPECT_EQ(keyboard.IsDown(Device::KeyCode(key)), expected)
			    << SDL_GetScancodeName(c.scancode) << " key " << key;
			EXPECT_EQ(keyboard.WasPressed(Device::KeyCode(key)), expected)
			    << SDL_GetScancodeName(c.scancode) << " key " << key;
		}
		// Let go before the next case, whose sweep would otherwise still find this key down.
		PushKey(c.scancode, false);
		bound.Frame();
		for (Device::KeyCode key : c.down)
			EXPECT_TRUE(keyboard.WasReleased(key)) << SDL_GetScancodeName(c.scancode);
	}
}

TEST(NativeKeyboard, EdgesDescribeTheLastTwoUpdates) {
	BoundSystem bound;
	Device &keyboard = bound.Keyboard();
	PushKey(SDL_SCANCODE_SPACE, true);
	bound.Frame();
	EXPECT_TRUE(keyboard.WasPressed(Device::KeySpace));
	// No event arrives before this update, so the key is down in both remembered states and the
	// press edge is gone.
	bound.Frame();
	EXPECT_TRUE(keyboard.IsDown(Device::KeySpace));
	EXPECT_FALSE(keyboard.WasPressed(Device::KeySpace)) << "held, not pressed again";
	PushKey(SDL_SCANCODE_SPACE, false);
	bound.Frame();
	EXPECT_TRUE(keyboard.WasReleased(Device::KeySpace));
	EXPECT_FALSE(keyboard.IsDown(Device::KeySpace));

	// Both Enter keys down, one let go: the key is still down.
	PushKey(SDL_SCANCODE_RETURN, true);
	PushKey(SDL_SCANCODE_KP_ENTER, true);
	// Return goes down and up within one pump while the keypad Enter stays down. KeyEnter is fed
	// by both scancodes, so letting one go must not clear it.
	PushKey(SDL_SCANCODE_RETURN, false);
	bound.Frame();
	EXPECT_TRUE(keyboard.IsDown(Device::KeyEnter));

	// A press and release between two updates is not seen.
	PushKey(SDL_SCANCODE_B, true);
	PushKey(SDL_SCANCODE_B, false);
	bound.Frame();
	EXPECT_FALSE(keyboard.IsDown(Device::KeyB));
}

TEST(NativeKeyboard, AWindowChangeShowsNoEdgeForAHeldKey) {
	BoundSystem bound;
	Device &keyboard = bound.Keyboard();
	PushKey(SDL_SCANCODE_LSHIFT, true);
	// Pumps the press without updating the devices, so the keyboard has not taken it over when the
	// window goes away.
	vx::UpdateWindow(bound.window);
	// Focus lost: updates change nothing, the key stays as it was.
	bound.system->SetWindow(nullptr);
	bound.system->Update();
	EXPECT_FALSE(keyboard.IsDown(Device::KeyLShift)) << "no update ran with a window";
	// Focus regained while the key is held: the first update synchronises.
	bound.system->SetWindow(vx::GetWindowHandle(bound.window));
	bound.system->Update();
	// Down without a press edge: the update after the window's return fills the current and the
	// previous state alike. The release further down is then the first edge to be reported.
	EXPECT_TRUE(keyboard.IsDown(Device::KeyLShift));
	EXPECT_FALSE(keyboard.WasPressed(Device::KeyLShift));
	PushKey(SDL_SCANCODE_LSHIFT, false);
	bound.Frame();
	EXPECT_TRUE(keyboard.WasReleased(Device::KeyLShift));
}

TEST(NativeKeyboard, KeyCodesOutOfRangeAndJunkScancodesAnswerFalse) {
	BoundSystem bound;
	Device &keyboard = bound.Keyboard();
	for (int scancode : {0, 511, 600, 100000, -5}) {
		SDL_Event event{};
		event.type = SDL_KEYDOWN;
		// Copied as raw bytes because values such as 100000 and -5 do not belong to the enum.
		// SDL's table has 512 scancodes, so 511 is its last index and 600 is already past it.
		std::memcpy(&event.key.keysym.scancode, &scancode, sizeof(scancode));
		Push(event);
	}
	bound.Frame();
	// Codes on both sides of the valid range, the first one past the end included, must answer
	// false for the current and the previous state.
	for (int key : {-1, int(Device::KeyLast), 1000, 1 << 30})
		EXPECT_FALSE(keyboard.IsDown(Device::KeyCode(key)) || keyboard.WasDown(Device::KeyCode(key))) << key;
	for (int key = 0; key < Device::KeyLast; ++key)
		EXPECT_FALSE(keyboard.IsDown(Device::KeyCode(key))) << key;
}

// Fills in the precise fields and leaves the whole-number ones at zero, so fractions of a notch
// can be sent.
void PushWheel(float x, float y, bool flipped) {
	SDL_Event event{};
	event.type = SDL_MOUSEWHEEL;
	event.wheel.preciseX = x;
	event.wheel.preciseY = y;
	event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
	Push(event);
}

TEST(NativeMouse, PositionGrowsUpwardsFromTheBottomEdgeAndIsNotClamped) {
	// The expected height is 48 minus SDL's y: 47 gives 1, and 60, below the window, gives -12.
	// The extreme cases are worked out in float because 48 - INT32_MIN does not fit in an int.
	struct Case {
		int x, y;
		float expected_x, expected_y;
	};
	// The window's client area is 64 x 48.
	const Case cases[] = {{10, 0, 10, 48},
	                      {10, 47, 10, 1},
	                      {0, 60, 0, -12},
	                      {INT32_MIN, INT32_MIN, float(INT32_MIN), 48.0f - float(INT32_MIN)},
	                      {INT32_MAX, INT32_MAX, float(INT32_MAX), 48.0f - float(INT32_MAX)},
	                      {-5, -3, -5, 51}};
	BoundSystem bound;
	Device &mouse = bound.Mouse();
	for (const Case &c : cases) {
		PushMotion(bound.WindowId(), c.x, c.y);
		bound.Frame();
		EXPECT_EQ(mouse.GetValue(Device::InputAxisX), c.expected_x) << c.x << "," << c.y;
		EXPECT_EQ(mouse.GetValue(Device::InputAxisY), c.expected_y) << c.x << "," << c.y;
	}
	PushMotion(bound.WindowId(), 20, 40);
	bound.Frame();
	// The last case left the mouse at (-5, 51). Moving to 20, 40 puts it at (20, 8), so the deltas
	// are 20 + 5 = 25 and 8 - 51 = -43.
	EXPECT_EQ(mouse.GetDelta(Device::InputAxisX), 25);
	EXPECT_EQ(mouse.GetDelta(Device::InputAxisY), 8 - 51);
	EXPECT_EQ(mouse.GetDelta(Device::InputAxisZ), 0) << "a code the mouse does not report";
}

TEST(NativeMouse, ButtonsFollowTheirEvents) {
	struct Case {
		uint8_t sdl_button;
		Device::ButtonCode button;
	};
	BoundSystem bound;
	Device &mouse = bound.Mouse();
	for (const Case &c : {Case{SDL_BUTTON_LEFT, Device::Button0}, Case{SDL_BUTTON_RIGHT, Device::Button1},
	                      Case{SDL_BUTTON_MIDDLE, Device::Button2}}) {
		PushButton(c.sdl_button, true);
		// The extra side button is pressed along with the tested one and is never let go; the
		// sweep below shows that it sets no button code.
		PushButton(SDL_BUTTON_X1, true);
		bound.Frame();
		for (int b = 0; b < Device::ButtonLast; ++b)
			EXPECT_EQ(mouse.IsButtonDown(Device::ButtonCode(b)), b == c.button) << int(c.sdl_button) << " " << b;
		EXPECT_TRUE(mouse.WasButtonPressed(c.button));
		PushButton(c.sdl_button, false);
		bound.Frame();
		EXPECT_TRUE(mouse.WasButtonReleased(c.button));
	}
	// Codes before the first and far past the last button answer false.
	EXPECT_FALSE(mouse.IsButtonDown(Device::ButtonCode(-1)));
	EXPECT_FALSE(mouse.IsButtonDown(Device::ButtonCode(Device::ButtonLast + 100)));
}

TEST(NativeMouse, WheelCountsNotchesSinceThePreviousUpdate) {
	BoundSystem bound;
	Device &mouse = bound.Mouse();
	PushWheel(0, 1, false);
	bound.Frame();
	EXPECT_EQ(mouse.GetValue(Device::InputRotY), 1);
	// The wheel value is a count for one update, not a position: with no new event it falls back
	// to 0, and the 1 moves to the last value.
	bound.Frame();
	EXPECT_EQ(mouse.GetValue(Device::InputRotY), 0) << "still wheel";
	EXPECT_EQ(mouse.GetLastValue(Device::InputRotY), 1);
	// Several notches add up; a flipped wheel reports the other way; horizontal goes to RotX.
	PushWheel(0, 1, false);
	PushWheel(0.5f, 2, false);
	PushWheel(0, 1, true);
	bound.Frame();
	// Vertically 1 + 2 - 1 = 2, the flipped notch counting as -1. The horizontal half notch is
	// kept as a fraction.
	EXPECT_EQ(mouse.GetValue(Device::InputRotY), 2);
	EXPECT_EQ(mouse.GetValue(Device::InputRotX), 0.5f);
	// Without a window the accumulated wheel waits for the next update with one.
	PushWheel(0, 3, false);
	vx::UpdateWindow(bound.window);
	bound.system->SetWindow(nullptr);
	bound.system->Update();
	// Still the 2 of the last update that had a window; the 3 pumped since then does not show.
	EXPECT_EQ(mouse.GetValue(Device::InputRotY), 2);
}

// Receives the text signal and keeps a copy of each piece in order of arrival.
struct TextRecord {
	std::vector<std::string> texts;
	void OnText(vx::string text) { texts.emplace_back(text.text()); }
};

TEST(NativeInputSystem, TypedTextIsSignalledOneCodePointAtATime) {
	BoundSystem bound;
	TextRecord record;
	bound.system->GetTextInputSignal().Connect(&record, &TextRecord::OnText);
	SDL_Event event{};
	event.type = SDL_TEXTINPUT;
	// Four characters of one, two, three and four bytes in UTF-8. Cutting the text by bytes would
	// give ten pieces instead of four.
	std::strcpy(event.text.text, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
	Push(event);
	// Text filling the whole field, with no terminator, is read to the field's end only.
	std::memset(event.text.text, 'x', sizeof(event.text.text));
	// SDL copies a pushed event into its queue, so the same variable can be refilled and pushed
	// again.
	Push(event);
	// Pumping is enough to raise the signal; no device update is needed.
	vx::UpdateWindow(bound.window);
	// The record is destroyed before the system, so it is disconnected first and the signal keeps
	// no pointer to it.
	bound.system->GetTextInputSignal().DisconnectInstance(&record);
	// Four pieces from the first event, then one for each byte of the full field. Reading past the
	// field's end would show up as a different count.
	ASSERT_EQ(record.texts.size(), 4u + sizeof(event.text.text));
	EXPECT_EQ(record.texts[0], "A");
	EXPECT_EQ(record.texts[1], "\xc3\xa9");
	EXPECT_EQ(record.texts[2], "\xe2\x82\xac");
	EXPECT_EQ(record.texts[3], "\xf0\x9f\x98\x80");
	EXPECT_EQ(record.texts.back(), "x");
}

TEST(NativeInputSystem, NamesItsDevicesAndKeepsThem) {
	BoundSystem bound;
	vx::input::System &system = *bound.system;
	EXPECT_STREQ(system.GetImplementationName(), "native");
	EXPECT_EQ(system.GetDevice("keyboard"), system.GetDevice("keyboard"));
	EXPECT_EQ(system.GetDevice("xinput2"), system.GetDevice("xinput2"));
	// Ids must match exactly: another case, a trailing space, a padded number or a pad slot past 3
	// finds nothing.
	for (const char *unknown : {"", "Mouse", "xinput4", "xinput", "xinput01", "dinput99", "keyboard "})
		EXPECT_EQ(system.GetDevice(unknown), nullptr) << unknown;
	EXPECT_EQ(system.GetDevice(nullptr), nullptr);

	struct Case {
		const char *id, *name;
		Device::Type type;
	};
	for (const Case &c : {Case{"mouse", "mouse", Device::TypeMouse}, Case{"keyboard", "Keyboard", Device::TypeKeyboard},
	                      Case{"xinput3", "XINPUT3", Device::TypePad}}) {
		Device *device = system.GetDevice(c.id);
		ASSERT_NE(device, nullptr) << c.id;
		EXPECT_STREQ(device->GetName(), c.name);
		EXPECT_EQ(device->GetType(), c.type);
		EXPECT_EQ(device->GetMatrix(Device::MatrixHead), vx::Matrix4()) << c.id;
		// Marker values, which show that a refused range query leaves its outputs untouched.
		float min = 7, max = 9;
		EXPECT_FALSE(device->GetValueRange(Device::InputRotR, min, max));
		EXPECT_EQ(min, 7);
		EXPECT_EQ(max, 9);
		EXPECT_FALSE(device->SetValue(Device::InputAxisX, 1));
	}

	vx::vector<vx::input::DeviceDesc> devices;
	system.GetDevices(devices);
	ASSERT_GE(devices.size(), 2u);
	EXPECT_STREQ(devices[0].id.text(), "mouse");
	// The list shows "Mouse" where the device itself answers "mouse", so the two names are checked
	// separately.
	EXPECT_STREQ(devices[0].name.text(), "Mouse");
	EXPECT_STREQ(devices[1].id.text(), "keyboard");
	EXPECT_STREQ(devices[1].name.text(), "Keyboard");
}

} // namespace
