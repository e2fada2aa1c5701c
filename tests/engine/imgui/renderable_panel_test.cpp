// The renderable system's debug panel in a window of the GUI on a real renderer: its lines and
// check boxes drawn inside the window (more of them while the debug visuals are on), balanced so
// that nothing is left open, a check box flipped by a click, and nothing outside a frame.
#include "engine/render_system/render_system.h"
#include "engine/scene/rendering/renderable_system.h"
#include "tests/engine/imgui/gui_fixture.h"

namespace vx {
namespace {

class RenderablePanel : public test::GuiOnRenderer {
protected:
	// Shown frames of a window holding the panel at half size; the rectangle of the panel's last
	// item and the window's bottom-most changed row are kept.
	Picture Frame(int frames = 2) {
		return PanelFrames("Renderables", frames, [&] {
			system->DrawDebugPanel(*render_system);
			last_min = gui.GetItemRectMin();
			last_max = gui.GetItemRectMax();
		});
	}
	// How many pixels differ between two frames.
	static int Changed(const Picture &a, const Picture &b) {
		int changed = 0;
		for (int y = 0; y < int(test::kHeight); ++y)
			for (int x = 0; x < int(test::kWidth); ++x) {
				const test::Rgba p = PixelAt(a, x, y), q = PixelAt(b, x, y);
				changed += p.r != q.r || p.g != q.g || p.b != q.b;
			}
		return changed;
	}

	shared_ptr<render::RenderSystem> render_system{new render::RenderSystem};
	shared_ptr<core::RenderableSystem> system{new core::RenderableSystem(render_system.get(), false)};
	Vector2 last_min, last_max;
};

TEST_F(RenderablePanel, LinesCheckBoxesAndAClick) {
	system->DrawDebugPanel(*render_system);
	const Picture empty = PanelFrames("Renderables", 2, [] {});
	const Picture off = Frame();
	EXPECT_GT(Changed(empty, off), 0);
	EXPECT_TRUE(Errors().empty());

	// With the debug visuals off, the last item is their check box: a click on it turns them on,
	// and the two indented check boxes appear below.
	ASSERT_GT(last_max.x, last_min.x);
	const int x = int((last_min.x + last_max.x) / 2), y = int((last_min.y + last_max.y) / 2);
	ASSERT_LT(y, int(test::kHeight));
	PushMotion(x, y);
	Frame(1);
	PushButton(true);
	Frame(1);
	PushButton(false);
	const Picture on = Frame(2);
	EXPECT_TRUE(system->GetDebugVisuals());
	EXPECT_GT(Changed(off, on), 0);
	EXPECT_FALSE(system->GetDrawSimpleCullingSystem());
	EXPECT_FALSE(system->GetDrawOctreeCullingSystem());
	EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace vx
