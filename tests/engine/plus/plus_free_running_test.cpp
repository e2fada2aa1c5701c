// Frame loops that run free on four task workers, as games do: Clear, some drawing and Flip, with no
// other wait for the rendering worker. Keys, buttons and drags are pushed at chosen frames and held
// for one frame or several, and the script's frames run at three paces (as fast as they can, slower
// than the worker, and uneven): every reader sees each edge and each movement of an input update
// once (the Plus shortcuts, the debugger chord, IsAppEnded, the camera controller and the GUI), and
// the GUI builds each window once per shown frame.
#include "tests/engine/plus/plus_fixture.h"

#include "engine/imgui/debugger_switch.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/plus/fps_controller.h"
#include "engine/plus/orbital_controller.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

using input::Device;

constexpr int kWorkers = 4;

void PushWheel(int notches) {
	SDL_Event event{};
	event.type = SDL_MOUSEWHEEL;
	event.wheel.y = notches;
	event.wheel.preciseY = float(notches);
	Push(event);
}

float OrbitDistance(OrbitalController &orbit) {
	shared_ptr<core::Node> node(new core::Node("orbit"));
	node->AddComponent(new core::Transform);
	orbit.ApplyToNode(node.get());
	return node->GetTransform()->GetWorld().GetTranslation().Len();
}

enum class Pace { Free, Slow, Uneven };
const char *Name(Pace pace) {
	return pace == Pace::Free ? "as fast as it can" : pace == Pace::Slow ? "slower than the worker" : "uneven";
}

class FreeRunning : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		tasks.CreateWorkers(kWorkers);
		ASSERT_TRUE(Init());
		window_id =
		    SDL_GetWindowID(static_cast<SDL_Window *>(plus.GetRenderer()->GetDefaultOutputWindow()->GetHandle()));
	}
	void TearDown() override {
		SetEnableDebugger(false);
		PlusFixture::TearDown();
	}

	// One frame of a game: clear, a quad in each engine, the readers, the flip. The script's own
	// work before the flip takes the pace's time.
	void GameFrame(Pace pace, int frame, const std::function<void()> &read) {
		plus.Clear(Color(0, 0, 0.25f, 1));
		const Color c(1, 0.5f, 0, 1);
		plus.engine_2d.Quad(4, 4, 0, 4, 20, 0, 20, 20, 0, 20, 4, 0, 0, 0, 1, 1, nullptr, c, c, c, c);
		plus.engine_3d.Quad(-1, -1, 5, -1, 1, 5, 1, 1, 5, 1, -1, 5, 0, 0, 1, 1, nullptr, c, c, c, c);
		read();
		if (pace == Pace::Slow || (pace == Pace::Uneven && frame % 3 == 0))
			std::this_thread::sleep_for(std::chrono::milliseconds(pace == Pace::Slow ? 3 : 7));
		plus.Flip();
	}

	// Runs the frames, pushing each frame's events at its start.
	void Run(Pace pace, int frames, const std::map<int, std::function<void()>> &events,
	         const std::function<void()> &read) {
		for (int frame = 0; frame < frames; ++frame) {
			if (auto found = events.find(frame); found != events.end())
				found->second();
			GameFrame(pace, frame, read);
		}
	}

	uint32_t window_id = 0;
};

TEST_F(FreeRunning, EveryEdgeAndMoveOfAnUpdateReachesEachReaderOnce) {
	for (Pace pace : {Pace::Free, Pace::Slow, Pace::Uneven}) {
		SCOPED_TRACE(Name(pace));
		int presses = 0, releases = 0, escapes = 0, toggles = 0, frames_down = 0;
		// Where the pointer was left: the moves below end at x = 55.
		float x_before = 0, y_before = 0, dx_total = 0;
		plus.GetMousePos(x_before, y_before);
		bool debugger = GetEnableDebugger();
		FPSController camera(0, 0, 0);
		OrbitalController orbit;
		const std::map<int, std::function<void()>> events = {
		    // A held over ten frames, then over one.
		    {5, [] { PushKey(SDL_SCANCODE_A, true); }},
		    {15, [] { PushKey(SDL_SCANCODE_A, false); }},
		    {20, [] { PushKey(SDL_SCANCODE_A, true); }},
		    {21, [] { PushKey(SDL_SCANCODE_A, false); }},
		    // Escape held over ten frames.
		    {25, [] { PushKey(SDL_SCANCODE_ESCAPE, true); }},
		    {35, [] { PushKey(SDL_SCANCODE_ESCAPE, false); }},
		    // The debugger chord, F10 held over one frame.
		    {40,
		     [] {
			     PushKey(SDL_SCANCODE_LCTRL, true);
			     PushKey(SDL_SCANCODE_LALT, true);
		     }},
		    {42, [] { PushKey(SDL_SCANCODE_F10, true); }},
		    {43, [] { PushKey(SDL_SCANCODE_F10, false); }},
		    {46,
		     [] {
			     PushKey(SDL_SCANCODE_LCTRL, false);
			     PushKey(SDL_SCANCODE_LALT, false);
		     }},
		    // A drag of 50 pixels to the right in two moves, the left button held.
		    {50, [this] { PushMotion(window_id, 5, 20); }},
		    {52, [] { PushButton(SDL_BUTTON_LEFT, true); }},
		    {54, [this] { PushMotion(window_id, 30, 20); }},
		    {55, [this] { PushMotion(window_id, 55, 20); }},
		    {58, [] { PushButton(SDL_BUTTON_LEFT, false); }},
		    // One notch of the wheel away from the user.
		    {60, [] { PushWheel(1); }},
		};
		Run(pace, 64, events, [&] {
			presses += plus.KeyPress(Device::KeyA);
			releases += plus.KeyReleased(Device::KeyA);
			frames_down += plus.KeyDown(Device::KeyA);
			escapes += plus.IsAppEnded(Plus::EndOnEscapePressed);
			toggles += GetEnableDebugger() != debugger;
			debugger = GetEnableDebugger();
			float dx = 0, dy = 0;
			plus.GetMouseDt(dx, dy);
			dx_total += dx;
			camera.Update(time(0.016f));
			orbit.Update(time(0.1f));
		});
		EXPECT_EQ(presses, 2);
		EXPECT_EQ(releases, 2);
		EXPECT_EQ(frames_down, 11) << "ten frames, then one";
		EXPECT_EQ(escapes, 1);
		EXPECT_EQ(toggles, 1);
		EXPECT_EQ(dx_total, 55.f - x_before) << "to 5, then 50 more";
		EXPECT_FLOAT_EQ(camera.GetRot().y, 0.25f) << "50 pixels dragged";
		EXPECT_NEAR(OrbitDistance(orbit), 10.f / 3.f, 1e-5f) << "one notch at 0.1 s: a third of the distance";
	}
}

DearImGui &ProcessGui() {
	static DearImGui *gui = [] {
		auto *made = new DearImGui;
		SetDearImGui(made);
		return made;
	}();
	return *gui;
}

class FreeRunningGui : public FreeRunning {
protected:
	void SetUp() override {
		gui.SetIniFilename("");
		PlusFixture::SetUp();
		signals.created_signal.Connect(DearImGui::ConnectRenderer);
		signals.deleted_signal.Connect(DearImGui::DisconnectRenderer);
		tasks.CreateWorkers(kWorkers);
		ASSERT_TRUE(Init());
		window_id =
		    SDL_GetWindowID(static_cast<SDL_Window *>(plus.GetRenderer()->GetDefaultOutputWindow()->GetHandle()));
	}
	void TearDown() override {
		plus.RenderUninit();
		signals.created_signal.Disconnect(DearImGui::ConnectRenderer, 0);
		signals.deleted_signal.Disconnect(DearImGui::DisconnectRenderer, 0);
		FreeRunning::TearDown();
	}
	DearImGui &gui = ProcessGui();
};

TEST_F(FreeRunningGui, EachWindowIsBuiltOncePerShownFrameAndAClickCountsOnce) {
	for (Pace pace : {Pace::Free, Pace::Slow, Pace::Uneven}) {
		SCOPED_TRACE(Name(pace));
		std::vector<float> tops;
		int clicks = 0;
		// A click on the button (window pixels from the top-left), held over one frame, then over
		// five.
		const std::map<int, std::function<void()>> events = {
		    {3, [this] { PushMotion(window_id, 16, 20); }},   {6, [] { PushButton(SDL_BUTTON_LEFT, true); }},
		    {7, [] { PushButton(SDL_BUTTON_LEFT, false); }},  {12, [] { PushButton(SDL_BUTTON_LEFT, true); }},
		    {17, [] { PushButton(SDL_BUTTON_LEFT, false); }}, {20, [this] { PushMotion(window_id, 60, 44); }},
		};
		Run(pace, 26, events, [&] {
			gui.Lock();
			gui.SetNextWindowPos(0, 0);
			gui.SetNextWindowSize(48, 40);
			gui.Begin("one button", DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar));
			clicks += gui.Button("b", 32, 24);
			tops.push_back(gui.GetItemRectMin().y);
			gui.End();
			gui.Unlock();
		});
		ASSERT_FALSE(tops.empty());
		for (size_t i = 1; i < tops.size(); ++i)
			EXPECT_EQ(tops[i], tops[0]) << "frame " << i;
		EXPECT_EQ(clicks, 2);
	}
}

} // namespace
} // namespace vx::test
