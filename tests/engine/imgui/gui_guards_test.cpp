// Every call order and argument a script can give the GUI object leaves the process running: the
// library would abort on them. Also the forwards that change what reaches the library.
#include "tests/engine/imgui/gui_fixture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vx::test {
namespace {

using Flags = DearImGui::WindowFlags;

// Drives the GUI object with wrong call orders, null or empty strings and extreme numbers, and
// checks that the process goes on, that the expected error lines appear and that later frames
// still draw. The table tests run one case per entry: they build inside a lock, show the frame and
// compare the outcome. Showing matters, because whatever is still open is closed and logged only
// then. Errors are taken from a shared list that empties on reading, so several tests drain it
// before a case and read it afterwards. The last tests look inside the library to see which flags,
// conditions and texts arrived.
class GuiGuards : public GuiOnRenderer {
protected:
	// After the misuse, a plain window covers the clear colour where it stands.
	void ExpectAWindowStillDraws(const char *name) {
		// The first frame introduces the window and the second gives it a settled layout for the
		// capture. No lock is needed here, since each call takes its own.
		for (int frame = 0; frame < 2; ++frame) {
			gui.SetNextWindowPos(8, 8);
			gui.SetNextWindowSize(96, 64);
			gui.Begin(name);
			// The library wants an End for every Begin, whatever Begin answered.
			gui.End();
			Show();
		}
		// The pixel (60, 44) lies within the window's 8 to 104 by 8 to 72, so pure blue there
		// would mean that nothing was drawn.
		EXPECT_FALSE(Near(PixelAt(Capture(), 60, 44), Rgba{0, 0, 255, 255}, 0));
	}
};

TEST_F(GuiGuards, MisuseIsRefusedOrMendedWithItsErrorLines) {
	// The errors must match exactly in text, number and order. An empty list means that the case
	// has to pass without a line.
	struct Case {
		const char *what;
		std::function<void(DearImGui &)> build;
		std::vector<std::string> errors;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
	    {"ends with nothing open",
	     [](DearImGui &g) {
		     // Each of these calls must be turned down on its own, giving nine lines in the order
		     // of the calls.
		     g.End();
		     g.EndChild();
		     g.EndGroup();
		     g.TreePop();
		     g.EndMenu();
		     g.EndMenuBar();
		     g.EndMainMenuBar();
		     g.EndPopup();
		     g.EndTooltip();
	     },
	     {"GUI: End refused, no window is open", "GUI: EndChild refused, no child window is open",
	      "GUI: EndGroup refused, no group is open", "GUI: TreePop refused, no tree node is open",
	      "GUI: EndMenu refused, no menu is open", "GUI: EndMenuBar refused, no menu bar is open",
	      "GUI: EndMainMenuBar refused, no main menu bar is open", "GUI: EndPopup refused, no popup is open",
	      "GUI: EndTooltip refused, no tooltip is open"}},
	    {"End while a child window is innermost",
	     [](DearImGui &g) {
		     g.Begin("A");
		     g.BeginChild("child");
		     // The child is innermost, so this End is refused and changes nothing. The EndChild
		     // and End after it then close both properly and add no line.
		     g.End();
		     g.EndChild();
		     g.End();
	     },
	     {"GUI: End refused, a child window is open inside the window"}},
	    {"EndMenuBar after BeginMenuBar answered false",
	     [](DearImGui &g) {
		     g.Begin("A");
		     EXPECT_FALSE(g.BeginMenuBar()) << "the window has no menu bar";
		     // A BeginMenuBar that answered false opened nothing, so its end has no partner and is
		     // refused.
		     g.EndMenuBar();
		     g.End();
	     },
	     {"GUI: EndMenuBar refused, no menu bar is open"}},
	    {"a tree popped across a group",
	     [](DearImGui &g) {
		     g.Begin("A");
		     g.TreePush("t");
		     g.BeginGroup();
		     // The group was opened after the tree node, so popping now would cross it. Once
		     // EndGroup has run, the same call succeeds, which is why one error line is expected
		     // and not two.
		     g.TreePop();
		     g.EndGroup();
		     g.TreePop();
		     g.End();
	     },
	     {"GUI: TreePop refused, a group is open inside the tree node"}},
	    {"trees and groups left open at their window's End",
	     [](DearImGui &g) {
		     g.Begin("A");
		     g.TreePush("t");
		     g.BeginGroup();
		     // Groups and tree nodes left open do not make End fail. They are closed for the
		     // caller, innermost first: the group, then the tree node.
		     g.End();
	     },
	     {"GUI: a group left open is closed (EndGroup) before End",
	      "GUI: a tree node left open is closed (TreePop) before End"}},
	    {"everything left open at the end of the frame",
	     [](DearImGui &g) {
		     g.Begin("A");
		     g.BeginChild("child");
		     g.BeginGroup();
		     g.TreePush("t");
		     // The five scopes opened here stay open until the frame is shown, which closes them
		     // in reverse: tooltip, tree node, group, child window, window.
		     g.BeginTooltip();
	     },
	     {"GUI: a tooltip left open is closed (EndTooltip) before the end of the frame",
	      "GUI: a tree node left open is closed (TreePop) before the end of the frame",
	      "GUI: a group left open is closed (EndGroup) before the end of the frame",
	      "GUI: a child window left open is closed (EndChild) before the end of the frame",
	      "GUI: a window left open is closed (End) before the end of the frame"}},
	    {"a menu bar and a menu left open",
	     [](DearImGui &g) {
		     g.Begin("M", Flags::WindowFlags_MenuBar);
		     EXPECT_TRUE(g.BeginMenuBar());
		     // An open menu bar makes End refuse, as an open child window does, while a group or
		     // tree node would be closed. The window stays open until the bar is ended and End is
		     // called again.
		     g.End();
		     g.EndMenuBar();
		     g.End();
		     EXPECT_TRUE(g.BeginMainMenuBar());
	     },
	     {"GUI: End refused, a menu bar is open inside the window",
	      "GUI: a main menu bar left open is closed (EndMainMenuBar) before the end of the frame"}},
	    {"menu bars begun again",
	     [](DearImGui &g) {
		     g.Begin("Bars", Flags::WindowFlags_MenuBar);
		     EXPECT_TRUE(g.BeginMenuBar());
		     g.TreePush("in the bar");
		     // The bar counts as open even though a tree node is now the innermost scope, so the
		     // guard has to look past that node.
		     EXPECT_FALSE(g.BeginMenuBar());
		     g.TreePop();
		     g.EndMenuBar();
		     EXPECT_TRUE(g.BeginMenuBar()) << "once closed, again";
		     g.EndMenuBar();
		     g.End();
		     EXPECT_TRUE(g.BeginMainMenuBar());
		     // The main menu bar already is the bar of its own window, so a second one inside it
		     // is refused.
		     EXPECT_FALSE(g.BeginMenuBar());
		     g.Begin("Inside", Flags::WindowFlags_MenuBar);
		     // A main menu bar is refused even from within another window, while that window may
		     // open a bar of its own on the next line.
		     EXPECT_FALSE(g.BeginMainMenuBar());
		     EXPECT_TRUE(g.BeginMenuBar()) << "another window's bar";
		     g.EndMenuBar();
		     g.End();
		     g.EndMainMenuBar();
	     },
	     {"GUI: BeginMenuBar refused, a menu bar is open already",
	      "GUI: BeginMenuBar refused, a menu bar is open already",
	      "GUI: BeginMainMenuBar refused, a menu bar is open already"}},
	    {"empty and null labels, names and ids",
	     [](DearImGui &g) {
		     g.Begin("");
		     g.End();
		     // This window stays open for the widgets below and is closed by the last End of the
		     // case. The library asserts on a null or empty window name, so a usable one must be
		     // put in its place without an error line.
		     g.Begin(nullptr);
		     g.Selectable("");
		     g.Selectable(nullptr);
		     g.CollapsingHeader("");
		     g.CollapsingHeader(nullptr, true);
		     // A node pushes a scope only when it answers true, so the pop depends on the answer.
		     // TreePush below pushes unconditionally and is always popped.
		     if (g.TreeNode(""))
			     g.TreePop();
		     if (g.TreeNode(nullptr, nullptr))
			     g.TreePop();
		     if (g.TreeNodeEx(nullptr, DearImGui::ImGuiTreeNodeFlags_DefaultOpen))
			     g.TreePop();
		     g.TreePush(nullptr);
		     g.TreePop();
		     g.MenuItem(nullptr);
		     g.LabelText(nullptr, nullptr);
		     g.Text(nullptr);
		     g.TextColored(nullptr, Color(1, 0, 0, 1));
		     g.TextDisabled(nullptr);
		     g.TextWrapped(nullptr);
		     g.BulletText(nullptr);
		     g.SetTooltip(nullptr);
		     g.OpenPopup(nullptr);
		     if (g.BeginPopup(nullptr))
			     g.EndPopup();
		     g.OpenPopup("");
		     if (g.BeginPopup(""))
			     g.EndPopup();
		     g.BeginChild(nullptr);
		     g.EndChild();
		     g.End();
	     },
	     {}},
	    {"conditions, flags and scales the library refuses",
	     [nan](DearImGui &g) {
		     // The library accepts a condition only if it is zero or a single bit, and 3 has two
		     // bits set.
		     g.SetNextWindowPos(10, 10, DearImGui::SetCondition(3));
		     g.SetNextWindowSize(50, 50, DearImGui::SetCondition(0xFFFFFFFF));
		     g.SetNextWindowCollapsed(false, DearImGui::SetCondition(0));
		     g.SetNextWindowPosCenter(DearImGui::SetCondition(12));
		     g.Begin("F", Flags(0xFFFFFFFF));
		     // None of the four scales is finite and above 0, so this loop accounts for the four
		     // equal lines expected.
		     for (float scale : {0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()})
			     g.SetWindowFontScale(scale);
		     // Among them "no tree push": nothing to pop.
		     g.TreeNodeEx("all", DearImGui::TreeNodeFlags(0xFFFFFFFF));
		     g.Text("x");
		     // The library knows the mouse buttons 0 to 4, so 5 and the negative numbers would
		     // index outside its table.
		     EXPECT_FALSE(g.IsItemClicked(5));
		     EXPECT_FALSE(g.IsItemClicked(-1));
		     EXPECT_FALSE(g.IsItemClicked(std::numeric_limits<int>::min()));
		     g.SetMouseCursor(DearImGui::MouseCursor(100));
		     g.SetMouseCursor(DearImGui::MouseCursor(-7));
		     g.Dummy(nan, nan);
		     g.SameLine(nan, nan);
		     g.End();
	     },
	     std::vector<std::string>(4, "GUI: SetWindowFontScale refused, a scale must be finite and above 0")},
	};
	for (const Case &c : cases) {
		// Drops lines left by earlier work, so that the comparison covers this case alone.
		Errors();
		gui.Lock();
		c.build(gui);
		gui.Unlock();
		// This has to come before the errors are read, since scopes left open are closed and
		// logged at the end of the frame.
		Show();
		EXPECT_EQ(Errors(), c.errors) << c.what;
	}
	ExpectAWindowStillDraws("After");
}

// Values kept for later frames (the global font scale, the next window's place and size) and sizes
// that stay in a window's layout: none that the library cannot use reaches it, whatever frames
// follow.
TEST_F(GuiGuards, HostileStoredFloatsLeaveLaterFramesDrawing) {
	const float inf = std::numeric_limits<float>::infinity();
	// Of these seven values only 1e30 is finite and above 0, so it is the one accepted as a global
	// scale and used for drawing.
	const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -1.0f, 1e30f, -1e30f};
	array<float> values;
	ASSERT_TRUE(values.resize(3));
	values[0] = 1, values[1] = 2, values[2] = 3;
	for (const float v : hostile) {
		Errors();
		gui.SetFontGlobalScale(v);
		const bool refused = !(std::isfinite(v) && v > 0);
		const std::vector<std::string> errors = Errors();
		if (refused) {
			// A refused value leaves the old one in place. That is 1, because each round ends by
			// setting the scale back.
			EXPECT_EQ(gui.GetFontGlobalScale(), 1.0f) << v;
			ASSERT_EQ(errors.size(), 1u) << v;
			EXPECT_EQ(errors[0], "GUI: SetFontGlobalScale refused, a scale must be finite and above 0");
		}
		// Sizes can stay in a window's layout and take effect a frame later, so a single frame
		// would not show the damage.
		for (int frame = 0; frame < 3; ++frame) {
			gui.Lock();
			gui.SetNextWindowPos(v, v);
			gui.SetNextWindowSize(v, v);
			gui.Begin("Hostile");
			gui.SetWindowFontScale(v);
			gui.Text("text at a hostile scale");
			gui.BeginChild("child", v, v, true);
			gui.Text("in the child");
			gui.EndChild();
			gui.Dummy(v, v);
			gui.SameLine(v, v);
			gui.Button("button", v, v);
			gui.InvisibleButton("invisible", v, v);
			gui.ProgressBar(v, v, v);
			gui.InputTextMultiline("multi", "text", v, v);
			gui.PlotLines("plot", values, "", Vector2(v, v));
			gui.PlotHistogram("histogram", values, v, v, "", Vector2(v, v));
			gui.Image(nullptr, Vector2(v, v));
			gui.Columns(2);
			gui.Text("column");
			gui.NextColumn();
			gui.Columns(1);
			gui.End();
			// A tooltip is a window too, so the place and size kept for the next window reach it
			// here.
			gui.SetNextWindowPos(v, v);
			gui.SetNextWindowSize(v, v);
			gui.BeginTooltip();
			gui.Text("tip");
			gui.EndTooltip();
			gui.Unlock();
			Show();
		}
		gui.SetFontGlobalScale(1);
	}
	// The window scale is refused in most rounds and logs its own lines, which are not compared
	// but cleared away.
	Errors();
	ExpectAWindowStillDraws("After hostile values");
}

TEST_F(GuiGuards, NoCallReachesTheLibraryWithoutAFrame) {
	renderer->Close();
	ASSERT_EQ(DearImGui::GetContext(), nullptr);
	// With no context, calls that answer a bool must say false, so a script that tests the answer
	// skips the matching end.
	EXPECT_FALSE(gui.Begin("w"));
	EXPECT_FALSE(gui.BeginChild("c"));
	EXPECT_FALSE(gui.BeginMainMenuBar());
	EXPECT_FALSE(gui.BeginMenu("m"));
	EXPECT_FALSE(gui.BeginPopup("p"));
	EXPECT_FALSE(gui.TreeNode("t"));
	EXPECT_FALSE(gui.CollapsingHeader("h", true));
	EXPECT_FALSE(gui.Selectable("s"));
	EXPECT_FALSE(gui.MenuItem("i"));
	EXPECT_FALSE(gui.IsItemHovered());
	EXPECT_FALSE(gui.IsWindowFocused());
	EXPECT_FALSE(gui.WantCaptureMouse());
	EXPECT_FALSE(gui.WantTextInput());
	// None of these opens anything while closed, so the ends below find nothing to refuse and must
	// stay silent, unlike the same ends during a frame.
	gui.BeginGroup();
	gui.TreePush("x");
	gui.BeginTooltip();
	gui.Text("t");
	gui.OpenPopup("p");
	gui.SetNextWindowPosCenter();
	gui.SetTooltip("t");
	gui.End();
	gui.EndGroup();
	gui.TreePop();
	gui.EndTooltip();
	// Questions about layout have neutral answers without a frame: zero sizes and the arrow
	// cursor.
	EXPECT_EQ(gui.GetItemRectMax(), Vector2(0, 0));
	EXPECT_EQ(gui.GetContentRegionAvailWidth(), 0);
	EXPECT_EQ(gui.GetMouseCursor(), DearImGui::ImGuiMouseCursor_Arrow);
	EXPECT_STREQ(gui.GetVersion(), "1.86");
	EXPECT_TRUE(Errors().empty()) << "nothing is open, nothing is refused";
	ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
	EXPECT_TRUE(gui.Begin("w")) << "a frame again";
	gui.End();
}

TEST_F(GuiGuards, WindowFlagsReachTheLibraryAsTheyMeantThen) {
	// Holds the bits a script passes, the flags expected in the library and the border width
	// expected on the window.
	struct Case {
		uint32_t flags;
		ImGuiWindowFlags library;
		float border;
	};
	const float default_border = ImGui::GetStyle().WindowBorderSize;
	// Bits 128 and 512 mean something else in the library, so they must be translated: 128 becomes
	// a border 1 wide and no flag, and 512 becomes the library's wider set for no inputs. The
	// value 3 passes unchanged as 1 | 2.
	const Case cases[] = {
	    {0, 0, default_border},
	    {3, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize, default_border},
	    // The library keeps a window without inputs where it is, as it always did.
	    {512, ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize, default_border},
	    {128, 0, 1.0f},
	    {128 | 512 | 1024,
	     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_MenuBar,
	     1.0f},
	    {0xFFFFFFFF, ImGuiWindowFlags(0x1FFFF & ~128 & ~512) | ImGuiWindowFlags_NoInputs, 1.0f},
	};
	int n = 0;
	for (const Case &c : cases) {
		// All cases share one frame, and a second Begin of the same window in a frame would keep
		// the first one's flags, so every case needs a name of its own.
		const std::string name = "flags " + std::to_string(n++);
		gui.Lock();
		gui.Begin(name.c_str(), Flags(c.flags));
		const ImGuiWindow *window = ImGui::GetCurrentWindow();
		// The mask keeps the low 17 bits and those for no inputs, leaving out the bits the library
		// sets for its own use.
		EXPECT_EQ(window->Flags & (0x1FFFF | ImGuiWindowFlags_NoInputs), c.library) << c.flags;
		EXPECT_EQ(window->WindowBorderSize, c.border) << c.flags;
		gui.End();
		// The border is a style value pushed for this window, so it must not leak into the next
		// one.
		EXPECT_EQ(ImGui::GetStyle().WindowBorderSize, default_border) << "popped at the window's end";
		gui.Unlock();
	}
	Show();
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiGuards, ConditionsKeepTheirLowestBit) {
	struct Case {
		uint32_t cond;
		bool moves_every_time;
	};
	// The lowest set bit decides: 3 becomes 1 (always), 12 becomes 4 (first use) and 10 becomes 2
	// (once). For 0xFFFFFFF0 that bit is 16, which is no condition of the library, and it is
	// expected to act as always.
	for (const Case &c : {Case{1, true}, Case{3, true}, Case{0, true}, Case{0xFFFFFFF0, true}, Case{2, false},
	                      Case{4, false}, Case{12, false}, Case{10, false}}) {
		// Each condition gets a new window, because "once" and "first use" depend on what that
		// window has seen before.
		const std::string name = "cond " + std::to_string(c.cond);
		ImVec2 pos;
		// The window is asked to 33 in the first frame and 55 in the second. After the loop, pos
		// holds the second frame's place: 55 if the condition applied again, 33 if it applied only
		// once.
		for (float at : {33.0f, 55.0f}) {
			gui.Lock();
			gui.SetNextWindowPos(at, at, DearImGui::SetCondition(c.cond));
			gui.Begin(name.c_str());
			pos = ImGui::GetWindowPos();
			gui.End();
			gui.Unlock();
			Show();
		}
		EXPECT_EQ(pos.x == 55 && pos.y == 55, c.moves_every_time) << c.cond;
		// This rules out a condition that never applied and left the window at a default place.
		EXPECT_TRUE(pos.x == 33 || pos.x == 55) << c.cond;
	}
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiGuards, TextIsShownAsGivenAndHeadersOpenWhenAsked) {
	gui.Lock();
	gui.Begin("T");
	gui.Text("100%d%s%n");
	// Equal widths show that the percent signs were drawn as they are. Read as a format, the text
	// would fetch arguments that nobody passed.
	EXPECT_EQ(gui.GetItemRectSize().x, ImGui::CalcTextSize("100%d%s%n").x);
	gui.TextColored("50%", Color(1, 0, 0, 1));
	EXPECT_EQ(gui.GetItemRectSize().x, ImGui::CalcTextSize("50%").x);
	EXPECT_TRUE(gui.CollapsingHeader("open", true));
	EXPECT_FALSE(gui.CollapsingHeader("closed"));
	EXPECT_EQ(gui.GetWindowContentRegionWidth(), gui.GetWindowContentRegionMax().x - gui.GetWindowContentRegionMin().x);
	EXPECT_EQ(gui.GetContentRegionAvailWidth(), gui.GetContentRegionAvail().x);
	gui.SetNextTreeNodeOpen(true);
	// The test stops if the node is closed, since the TreePop below would then have nothing to
	// pop.
	ASSERT_TRUE(gui.TreeNode("opened"));
	gui.TreePop();
	gui.End();
	gui.Unlock();
	Show();
	EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace vx::test
