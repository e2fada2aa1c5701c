#pragma once

// The GUI attached to a renderer opened on a hidden 160 x 120 window on this thread, with the
// native input system bound to that window and updated at each shown frame, before the GUI.

#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"
#include "engine/picture/picture.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr uint32_t kWidth = 160, kHeight = 120;

// The process's GUI object, made once as start-up does.
inline DearImGui &ProcessGui() {
	static DearImGui *gui = [] {
		auto *made = new DearImGui;
		SetDearImGui(made);
		return made;
	}();
	return *gui;
}

inline void UpdateInput(gpu::Renderer &) {
	if (input::System *input = GetInputSystem())
		input->Update();
}

struct Rgba {
	int r, g, b, a;
};

class GuiOnRenderer : public ::testing::Test {
protected:
	void SetUp() override {
		RegisterTypesOnce();
		gui.SetIniFilename("");
		input.reset(input::NewNativeInputSystem());
		input::SetInputSystem(input.get());
		renderer = new egl::Renderer;
		renderer->show_frame_signal.Connect(UpdateInput);
		DearImGui::ConnectRenderer(*renderer);
		ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
		input->SetWindow(renderer->GetDefaultOutputWindow()->GetHandle());
		// Nothing left over from an earlier case reaches this one.
		renderer->UpdateOutputWindow();
		input->Update();
	}
	void TearDown() override {
		DearImGui::DisconnectRenderer(*renderer);
		renderer->show_frame_signal.Disconnect(UpdateInput);
		input->SetWindow(nullptr);
		renderer.reset();
		input::SetInputSystem(nullptr);
		input.reset();
	}

	// Pumps the window's events, then shows a frame cleared to the colour.
	void Show(const Color &clear = Color(0, 0, 1, 1)) {
		renderer->UpdateOutputWindow();
		renderer->Clear(clear, 1, gpu::Renderer::ClearAll);
		renderer->ShowFrame();
	}
	// Shown frames of a borderless window at (4, 4), 152 x 112, at half font size, holding what draw
	// adds (a scene system's debug panel); then the last one read back.
	template <class Draw> Picture PanelFrames(const char *name, int frames, Draw draw) {
		for (int shown = 0; shown < frames; ++shown) {
			gui.Lock();
			gui.SetNextWindowPos(4, 4);
			gui.SetNextWindowSize(152, 112);
			gui.Begin(name,
			          DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoResize));
			gui.SetWindowFontScale(0.5f);
			draw();
			gui.End();
			gui.Unlock();
			Show();
		}
		return Capture();
	}
	Picture Capture() {
		Picture picture;
		EXPECT_TRUE(renderer->CaptureFramebuffer(picture));
		return picture;
	}
	static Rgba PixelAt(const Picture &picture, int x, int y) {
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return {p[0], p[1], p[2], p[3]};
	}
	static bool Near(const Rgba &a, const Rgba &b, int tolerance = 3) {
		return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
	}
	uint32_t WindowId() const {
		return SDL_GetWindowID(static_cast<SDL_Window *>(renderer->GetDefaultOutputWindow()->GetHandle()));
	}
	void PushMotion(int x, int y) {
		SDL_Event event{};
		event.type = SDL_MOUSEMOTION;
		event.motion.windowID = WindowId();
		event.motion.x = x;
		event.motion.y = y;
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	}
	void PushButton(bool down) {
		SDL_Event event{};
		event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		event.button.windowID = WindowId();
		event.button.button = SDL_BUTTON_LEFT;
		event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	}
	void PushKey(SDL_Scancode scancode, bool down) {
		SDL_Event event{};
		event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		event.key.windowID = WindowId();
		event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		event.key.keysym.scancode = scancode;
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	}
	void PushText(const char *text) {
		SDL_Event event{};
		event.type = SDL_TEXTINPUT;
		event.text.windowID = WindowId();
		std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	}
	// The error lines logged since the last call.
	std::vector<std::string> Errors() {
		std::vector<std::string> errors;
		for (const std::string &line : log.Take())
			if (line.rfind("error|", 0) == 0)
				errors.push_back(line.substr(6));
		return errors;
	}

	RecordedLog log;
	DearImGui &gui = ProcessGui();
	std::unique_ptr<input::System> input;
	shared_ptr<egl::Renderer> renderer;
};

} // namespace vx::test
