// The library's context of a GUI object no renderer has opened: made when first asked for, with
// the settings given before, as a context made with the object and set at each change would have.
#include "engine/imgui/dear_imgui.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace vx {
namespace {

TEST(GuiContext, MadeWhenFirstAskedForWithTheSettingsGivenBefore) {
	DearImGui gui;
	struct Step {
		const char *what;
		void (*apply)(DearImGui &);
	};
	// Settings before the context exists, then once it does: the context holds the last of each.
	const Step before[] = {
	    {"scale", [](DearImGui &g) { g.SetFontGlobalScale(1.75f); }},
	    {"user scaling", [](DearImGui &g) { g.SetFontAllowUserScaling(true); }},
	    {"cursor", [](DearImGui &g) { g.EnableMouseCursor(true); }},
	    {"settings file", [](DearImGui &g) { g.SetIniFilename("gui_context_test.ini"); }},
	};
	for (const Step &step : before)
		step.apply(gui);

	ImGuiContext *context = DearImGui::GetContext();
	ASSERT_NE(context, nullptr);
	EXPECT_EQ(DearImGui::GetContext(), context) << "made once";
	EXPECT_EQ(ImGui::GetCurrentContext(), context) << "the first context becomes the current one";
	ImGuiIO &io = ImGui::GetIO();
	EXPECT_EQ(io.FontGlobalScale, 1.75f);
	EXPECT_TRUE(io.FontAllowUserScaling);
	EXPECT_TRUE(io.MouseDrawCursor);
	EXPECT_EQ(io.IniFilename, nullptr) << "the GUI reads and writes the settings file itself";
	EXPECT_STREQ(gui.GetSettingsFilename(), "gui_context_test.ini");

	// Settings given now reach the context at once.
	gui.SetFontGlobalScale(0.5f);
	gui.EnableMouseCursor(false);
	gui.SetIniFilename("");
	EXPECT_EQ(io.FontGlobalScale, 0.5f);
	EXPECT_FALSE(io.MouseDrawCursor);
	EXPECT_STREQ(gui.GetSettingsFilename(), "") << "an empty name saves no settings file";
	EXPECT_EQ(io.IniFilename, nullptr);

	// Outside a frame the object answers without the library, context or not.
	EXPECT_FALSE(gui.WantCaptureMouse());
	EXPECT_FALSE(gui.WantCaptureKeyboard());
	EXPECT_EQ(gui.GetMouseCursor(), ImGuiMouseCursor_Arrow);
}

} // namespace
} // namespace vx
