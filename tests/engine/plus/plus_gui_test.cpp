// The GUI on the Plus object's renderer, attached by the renderer hooks as start-up attaches it:
// a script's window drawn over the frame, with and without task workers, the GUI lock held across
// the set-up's waits.
#include "engine/imgui/dear_imgui.h"
#include "engine/imgui/gui_lock.h"
#include "engine/renderer/renderer_async.h"

#include "tests/engine/plus/plus_fixture.h"

namespace vx::test {
namespace {

DearImGui &ProcessGui() {
	static DearImGui *gui = [] {
		auto *made = new DearImGui;
		SetDearImGui(made);
		return made;
	}();
	return *gui;
}

class PlusGui : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		gui.SetIniFilename("");
		signals.created_signal.Connect(DearImGui::ConnectRenderer);
		signals.deleted_signal.Connect(DearImGui::DisconnectRenderer);
	}

	void BuildWindow() {
		gui.Lock();
		gui.SetNextWindowPos(8, 8);
		gui.SetNextWindowSize(96, 64);
		gui.Begin("Window", DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar));
		gui.Text("Hello");
		gui.Selectable("Pick me");
		gui.CollapsingHeader("Header");
		gui.End();
		gui.Unlock();
	}
	static bool Blue(const Picture &picture, int x, int y) {
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return p[0] == 0 && p[1] == 0 && p[2] == 255;
	}

	DearImGui &gui = ProcessGui();
};

TEST_F(PlusGui, AWindowIsDrawnOverTheFramesOfTheRendererTheSetUpMakes) {
	for (bool workers : {false, true}) {
		if (workers)
			tasks.CreateWorkers(2);
		// Held across the set-up, whose waits let it go for the rendering worker.
		gui.Lock();
		ASSERT_TRUE(plus.RenderInit(160, 120, nullptr, 1, Window::Hidden)) << workers;
		gui.Unlock();
		BuildWindow();
		ClearAndCapture(Color(0, 0, 1, 1));
		BuildWindow();
		const Picture picture = ClearAndCapture(Color(0, 0, 1, 1));
		EXPECT_FALSE(Blue(picture, 60, 44)) << "inside the window, workers " << workers;
		EXPECT_TRUE(Blue(picture, 150, 100)) << "outside it, workers " << workers;
		gui.Lock();
		plus.RenderUninit();
		gui.Unlock();
		EXPECT_EQ(DearImGui::GetContext(), nullptr) << "the close let the library go";
		EXPECT_EQ(GetImGuiLockDepth(), 0u);
	}
}

} // namespace
} // namespace vx::test
