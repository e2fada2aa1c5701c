/*
 * Pushes SDL key, button and motion events and checks what the Plus object's input queries answer
 * after the next shown frame. Each case walks a table: push an event, call Frame(), then compare
 * the state, edges or movement with the row. A query tells about the latest shown frame, so the
 * order of push, frame and read matters in each row.
 */
#include "tests/engine/plus/plus_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using vx::input::Device;
using vx::test::PlusFixture;
using vx::test::PushButton;
using vx::test::PushKey;

class PlusInput : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		ASSERT_TRUE(Init());
		// Nothing left over from the window's opening reaches the cases.
		Frame();
		Frame();
	}
	// Asked of the input system at each call, so motion events carry the id of the window the
	// system listens to now.
	uint32_t WindowId() { return SDL_GetWindowID(static_cast<SDL_Window *>(vx::input::GetInputSystem()->GetWindow())); }
	void PushMotion(int x, int y) { vx::test::PushMotion(WindowId(), x, y); }
};

TEST_F(PlusInput, KeysFollowTheShownFrames) {
	struct Step {
		int push; // 1 down, -1 up, 0 nothing before the frame
		bool down, press, released;
	};
	// The key stays down for rows 1 to 3, so the press reads true in row 1 only and the release in
	// row 4 only. The last two rows hold it for a single frame, which puts the two edges in
	// neighbouring frames.
	const Step steps[] = {{0, false, false, false}, {1, true, true, false},   {0, true, false, false},
	                      {0, true, false, false},  {-1, false, false, true}, {0, false, false, false},
	                      {1, true, true, false},   {-1, false, false, true}};
	ASSERT_NE(plus.GetKeyboard(), nullptr);
	EXPECT_EQ(plus.GetKeyboard(), vx::input::GetInputSystem()->GetDevice("keyboard"));
	int frame = 0;
	for (const Step &step : steps) {
		SCOPED_TRACE(frame++);
		if (step.push != 0)
			PushKey(SDL_SCANCODE_A, step.push > 0);
		// Nothing changes before the frame is shown.
		const bool was_down = plus.KeyDown(Device::KeyA);
		if (step.push != 0)
			EXPECT_EQ(plus.KeyDown(Device::KeyA), was_down);
		Frame();
		EXPECT_EQ(plus.KeyDown(Device::KeyA), step.down);
		EXPECT_EQ(plus.KeyPress(Device::KeyA), step.press);
		EXPECT_EQ(plus.KeyReleased(Device::KeyA), step.released);
		EXPECT_FALSE(plus.KeyDown(Device::KeyZ));
	}
	// Codes outside the keyboard's range are the device's business: no key reads down.
	for (int key : {-1, int(Device::KeyLast), 1 << 30})
		EXPECT_FALSE(plus.KeyDown(Device::KeyCode(key)) || plus.KeyPress(Device::KeyCode(key)) ||
		             plus.KeyReleased(Device::KeyCode(key)))
		    << key;
}

// The expected y is 48 minus the window's y: 0 gives 48, 47 gives 1, and 60, which lies below the
// window, gives -12, so positions outside are not clamped.
TEST_F(PlusInput, MousePositionCountsFromTheBottomEdge) {
	struct Case {
		int x, y;
		float expected_x, expected_y;
	};
	// The window's client area is 64 x 48.
	const Case cases[] = {{10, 0, 10, 48}, {10, 47, 10, 1}, {63, 20, 63, 28}, {0, 60, 0, -12}};
	ASSERT_NE(plus.GetMouse(), nullptr);
	// The pointer's starting place is not assumed; the first row's movement is measured from
	// wherever it is now.
	float last_x = 0, last_y = 0;
	plus.GetMousePos(last_x, last_y);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		PushMotion(c.x, c.y);
		Frame();
		float x = -1, y = -1, dx = -1, dy = -1;
		plus.GetMousePos(x, y);
		plus.GetMouseDt(dx, dy);
		EXPECT_EQ(x, c.expected_x);
		EXPECT_EQ(y, c.expected_y);
		EXPECT_EQ(dx, c.expected_x - last_x);
		// Movement uses the same upward axis as the position: from the first row to the second, y
		// goes from 48 to 1 and dy is -47.
		EXPECT_EQ(dy, c.expected_y - last_y);
		last_x = x;
		last_y = y;
	}
	// A frame without a motion event must read zero, not the last movement again.
	Frame();
	float dx = -1, dy = -1;
	plus.GetMouseDt(dx, dy);
	EXPECT_EQ(dx, 0);
	EXPECT_EQ(dy, 0);
}

TEST_F(PlusInput, MouseButtonsAndTheLeftOneByDefault) {
	struct Case {
		uint8_t sdl_button;
		Device::ButtonCode button;
	};
	for (const Case &c : {Case{SDL_BUTTON_LEFT, Device::Button0}, Case{SDL_BUTTON_RIGHT, Device::Button1},
	                      Case{SDL_BUTTON_MIDDLE, Device::Button2}}) {
		SCOPED_TRACE(int(c.sdl_button));
		PushButton(c.sdl_button, true);
		Frame();
		for (int b = 0; b < 3; ++b)
			EXPECT_EQ(plus.MouseButtonDown(Device::ButtonCode(b)), b == c.button) << b;
		// Without an argument the query means Button0, so it is true in the first round alone.
		EXPECT_EQ(plus.MouseButtonDown(), c.button == Device::Button0);
		// Released before the next round, since the loop above expects exactly one button down.
		PushButton(c.sdl_button, false);
		Frame();
		EXPECT_FALSE(plus.MouseButtonDown(c.button));
	}
	// Codes below and above the range of buttons must read as not down.
	EXPECT_FALSE(plus.MouseButtonDown(Device::ButtonCode(-1)));
	EXPECT_FALSE(plus.MouseButtonDown(Device::ButtonCode(Device::ButtonLast + 100)));
}

} // namespace
