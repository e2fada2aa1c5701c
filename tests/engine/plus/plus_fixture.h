#pragma once

// The Plus object over what start-up gives it: a process filesystem, a task system (without
// workers unless a test makes them), the input system bound to each new window and updated at each
// shown frame, and a recorded log. Windows open hidden on SDL's offscreen driver.

#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/plus/plus.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"
#include "engine/window/window_signals.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/input/bound_system.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vx::test {

inline void BindInput(Window *window) {
	if (input::System *input = input::GetInputSystem())
		input->SetWindow(GetWindowHandle(window));
}

inline void UpdateInput(gpu::Renderer &) {
	if (input::System *input = input::GetInputSystem())
		input->Update();
}

inline void ConnectInput(gpu::Renderer &renderer) { renderer.show_frame_signal.Connect(UpdateInput); }
inline void DisconnectInput(gpu::Renderer &renderer) { renderer.show_frame_signal.Disconnect(UpdateInput, 0); }

// Made once, as start-up does: the Plus object looks its devices up once per process.
inline void MakeInputSystemOnce() {
	static const bool made = (input::SetInputSystem(input::NewNativeInputSystem()), true);
	(void)made;
}

class PlusFixture : public ::testing::Test {
protected:
	void SetUp() override {
		RegisterTypesOnce();
		MakeInputSystemOnce();
		SetFilesystem(&filesystem);
		SetTaskSystem(&tasks);
		gpu::SetRendererSignals(&signals);
		signals.created_signal.Connect(ConnectInput);
		signals.deleted_signal.Connect(DisconnectInput);
		new_window_signal.Connect(BindInput);
	}
	void TearDown() override {
		plus.RenderUninit();
		EXPECT_EQ(GetRenderer(), nullptr);
		EXPECT_EQ(vx::GetRenderSystem(), nullptr);
		tasks.DeleteWorkers();
		new_window_signal.Disconnect(BindInput, 0);
		input::GetInputSystem()->SetWindow(nullptr);
		gpu::SetRendererSignals(nullptr);
		SetTaskSystem(nullptr);
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	bool Init(const char *core_path = nullptr) { return plus.RenderInit(64, 48, core_path, 1, Window::Hidden); }

	// Pumps the window's events and shows a frame: the input devices update.
	void Frame() {
		plus.GetRendererAsync()->UpdateOutputWindow();
		plus.GetRendererAsync()->ShowFrame();
	}

	// Clears to the colour, shows the frame and reads it back.
	Picture ClearAndCapture(const Color &color) {
		gpu::RendererAsync *front = plus.GetRendererAsync();
		front->Clear(color);
		front->ShowFrame();
		shared_ptr<Picture> picture(new Picture);
		EXPECT_TRUE(front->CaptureFramebuffer(picture.get()).get());
		return *picture;
	}

	// Log lines since the last call that start with the text.
	std::vector<std::string> Lines(const std::string &start) { return log.Take(start); }

	RecordedLog log;
	io::Filesystem filesystem;
	task_system tasks;
	gpu::RendererSignals signals;
	Plus plus;
};

// Whether every pixel of the picture holds these bytes.
inline bool Filled(const Picture &picture, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
	if (picture.GetWidth() == 0 || picture.GetHeight() == 0)
		return false;
	for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
		const uint8_t *row = static_cast<const uint8_t *>(picture.GetPixelAddress(0, y));
		for (uint32_t x = 0; x < picture.GetWidth(); ++x)
			if (row[4 * x] != r || row[4 * x + 1] != g || row[4 * x + 2] != b || row[4 * x + 3] != a)
				return false;
	}
	return true;
}

} // namespace vx::test
