// The Lua script system's debug panel in a window of the GUI on a real renderer: its two lines and
// a check box per machine in four columns, a click on "Render" turning that machine's debug flag on,
// and the window left in one column for the panels after it.
#include "engine/render_system/render_system.h"
#include "engine/scene_script/lua_system.h"
#include "tests/engine/imgui/gui_fixture.h"

namespace vx {
namespace {

class ScriptPanel : public test::GuiOnRenderer {
protected:
	Picture Frame(int frames = 2) {
		return PanelFrames("Scripts", frames, [&] {
			system.DrawDebugPanel(render_system);
			last_min = gui.GetItemRectMin();
			last_max = gui.GetItemRectMax();
			gui.Text("after");
			after_min = gui.GetItemRectMin();
		});
	}

	render::RenderSystem render_system;
	script::LuaSystem system{nullptr, 5};
	Vector2 last_min, last_max, after_min;
};

TEST_F(ScriptPanel, ACheckBoxPerMachineInFourColumns) {
	system.DrawDebugPanel(render_system); // outside a frame: nothing happens
	Frame();
	EXPECT_TRUE(Errors().empty());
	// The last box, "Render", follows five logic boxes in four columns: it sits in the second
	// column of the second row, and the line after the panel starts again at the left.
	ASSERT_GT(last_max.x, last_min.x);
	EXPECT_GT(last_min.x, 30.f);
	EXPECT_LT(after_min.x, last_min.x);
	EXPECT_GT(after_min.y, last_min.y);

	const int x = int(last_min.x) + 3, y = int((last_min.y + last_max.y) / 2);
	PushMotion(x, y);
	Frame(1);
	PushButton(true);
	Frame(1);
	PushButton(false);
	Frame(2);
	EXPECT_TRUE(system.GetRenderContext().debug);
	for (uint32_t i = 0; i < system.GetLogicCount(); ++i)
		EXPECT_FALSE(system.GetLogicContext(i).debug) << i;
	EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace vx
