#include "engine/render_system/render_system.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/imgui/gui_fixture.h"

namespace vx {
namespace {

class ScenePanels : public test::GuiOnRenderer {
protected:
	// One frame of a window holding, or not, the transform system's panel.
	Picture Frame(bool panel) {
		for (int shown = 0; shown < 2; ++shown) {
			gui.Lock();
			gui.SetNextWindowPos(8, 8);
			gui.SetNextWindowSize(144, 96);
			gui.Begin("Systems",
			          DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoResize));
			if (panel)
				system.DrawDebugPanel(render_system);
			gui.End();
			gui.Unlock();
			Show();
		}
		return Capture();
	}

	core::TransformSystem system;
	render::RenderSystem render_system;
};

// The panel's two labelled values are drawn as GUI items inside the window the debugger opens for
// it; outside a frame the call changes nothing.
TEST_F(ScenePanels, TheTransformSystemShowsItsTwoLabelledValues) {
	system.DrawDebugPanel(render_system);
	const Picture empty = Frame(false), shown = Frame(true);
	int changed = 0;
	for (int y = 0; y < int(test::kHeight); ++y)
		for (int x = 0; x < int(test::kWidth); ++x) {
			const test::Rgba a = PixelAt(empty, x, y), b = PixelAt(shown, x, y);
			if (a.r != b.r || a.g != b.g || a.b != b.b) {
				++changed;
				EXPECT_TRUE(x >= 8 && x < 152 && y >= 8 && y < 104) << x << "," << y;
			}
		}
	EXPECT_GT(changed, 0);
	EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace vx
