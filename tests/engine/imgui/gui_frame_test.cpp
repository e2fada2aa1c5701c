// The GUI's frame on the renderer: what it draws, the input it feeds, and its resources across a
// close and reopen.
#include "tests/engine/imgui/gui_fixture.h"

#include <imgui.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace vx::test {
namespace {

// Checks a GUI frame from build to pixels on a real renderer: a test builds a window, shows the
// frame, then compares the captured picture or the library's own state. Input takes the same path,
// as events pushed before a show are seen by the build after it. The item rectangles are shared
// fields that each build of the common window overwrites, so a test that needs older ones must
// copy them first. The later tests close and reopen the renderer, which ends one library context
// and starts another, and check what is released, saved, read back or kept across that gap.
class GuiFrame : public GuiOnRenderer {
protected:
	// A window at (8, 8) of 96 x 64 holding a text, a selectable and a collapsing header; answers
	// whether the selectable was clicked and records the items' rectangles.
	bool BuildWindow(const char *text = "Hello") {
		// The lock spans the whole build, so no frame can be shown between Begin and End, and the
		// rectangles read below belong to this window's items.
		gui.Lock();
		gui.SetNextWindowPos(8, 8);
		gui.SetNextWindowSize(96, 64);
		gui.Begin("Window",
		          DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoResize));
		gui.Text(text);
		// The library answers for the last item submitted, so the text's rectangle must be read
		// before the selectable is added.
		text_min = gui.GetItemRectMin();
		text_max = gui.GetItemRectMax();
		const bool clicked = gui.Selectable("Pick me");
		selectable_min = gui.GetItemRectMin();
		selectable_max = gui.GetItemRectMax();
		gui.CollapsingHeader("Header");
		gui.End();
		gui.Unlock();
		return clicked;
	}

	// They hold the rectangles of the latest build, in the library's pixels with y counted from
	// the top.
	Vector2 text_min, text_max, selectable_min, selectable_max;
};

TEST_F(GuiFrame, DrawsTheWindowOverTheFrameAndTheTextOnlyInItsRectangle) {
	// The window is shown twice before a capture, because the library lays out scroll bars from
	// the content size of the frame before. A single frame could differ from the settled picture.
	BuildWindow();
	Show();
	BuildWindow();
	Show();
	const Picture with_text = Capture();
	ASSERT_EQ(with_text.GetWidth(), kWidth);

	const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
	// Blends one channel of the window's background over the blue clear colour and rounds to
	// 0..255. With c = 0.06 and an alpha of 0.94, red gives 0.0564 * 255 + 0.5 = 14.88, so 14, and
	// blue gives (0.0564 + 0.06) * 255 + 0.5 = 30.18, so 30.
	const auto over_blue = [&](float c, float blue) { return int((c * bg.w + blue * (1 - bg.w)) * 255 + 0.5f); };
	const Rgba window_colour{over_blue(bg.x, 0), over_blue(bg.y, 0), over_blue(bg.z, 1), 255};
	// Between the text and the selectable, left of the scroll bar.
	const Rgba inside = PixelAt(with_text, 60, 44);
	// A difference of 2 is allowed, as the renderer may round the blend differently from the
	// lambda.
	EXPECT_TRUE(Near(inside, window_colour, 2)) << inside.r << " " << inside.g << " " << inside.b;
	// The window covers x from 8 to 104 and y from 8 to 72, so these points lie outside it: (110,
	// 40) is 6 pixels to the right and (50, 80) is 8 below. No blending happens there, so the blue
	// must match exactly.
	for (auto [x, y] : {std::pair{2, 2}, {150, 100}, {110, 40}, {50, 80}})
		EXPECT_TRUE(Near(PixelAt(with_text, x, y), Rgba{0, 0, 255, 255}, 0)) << x << "," << y;

	// The same frame with an empty text: every pixel that differs lies in the text's rectangle.
	const Vector2 text_min = this->text_min, text_max = this->text_max;
	// The local copies taken above are needed because this build overwrites the fields with the
	// rectangle of the empty text.
	BuildWindow("");
	Show();
	BuildWindow("");
	Show();
	const Picture without_text = Capture();
	int changed = 0;
	for (int y = 0; y < int(kHeight); ++y)
		for (int x = 0; x < int(kWidth); ++x)
			if (!Near(PixelAt(with_text, x, y), PixelAt(without_text, x, y), 0)) {
				++changed;
				// The extra pixel on the right and bottom edges allows for a rectangle that ends
				// at a fractional position.
				EXPECT_TRUE(x >= text_min.x && x < text_max.x + 1 && y >= text_min.y && y < text_max.y + 1)
				    << x << "," << y;
			}
	// Without this count the loop would also pass if no text had been drawn in either picture.
	EXPECT_GT(changed, 10) << "the text drew";
	EXPECT_GE(text_min.x, 8);
	EXPECT_GE(text_min.y, 8);
}

TEST_F(GuiFrame, ASelectableAnswersTrueAtTheFrameThatSeesTheRelease) {
	BuildWindow();
	Show();
	// This build gives the rectangles from which the click position is taken, and it is also the
	// frame shown after the motion is pushed.
	BuildWindow();
	const int x = int((selectable_min.x + selectable_max.x) / 2), y = int((selectable_min.y + selectable_max.y) / 2);
	PushMotion(x, y);
	Show();
	// Every step keeps the same order: push the event, show the frame so that the input is taken
	// in, then build and ask. The answer belongs to the newest input only after that show.
	EXPECT_FALSE(BuildWindow()) << "hovered only";
	PushButton(true);
	Show();
	EXPECT_FALSE(BuildWindow()) << "held";
	PushButton(false);
	Show();
	// The library reports a click when the button is released over the item it was pressed on, so
	// the press alone answered false above.
	EXPECT_TRUE(BuildWindow()) << "released over it";
	// No event is pushed before this show, so the button is merely up and there is no new release
	// to report.
	Show();
	EXPECT_FALSE(BuildWindow()) << "once";
}

TEST_F(GuiFrame, InputReachesTheLibraryWithYFromTheTopAndTypedText) {
	PushMotion(30, 119);
	SDL_Event text{};
	text.type = SDL_TEXTINPUT;
	text.text.windowID = WindowId();
	// The bytes c3 a9 are the UTF-8 form of U+00E9, so three bytes must reach the library as two
	// characters.
	std::snprintf(text.text.text, sizeof(text.text.text), "%s", "h\xc3\xa9");
	ASSERT_EQ(SDL_PushEvent(&text), 1);
	Show();
	gui.Lock();
	const ImGuiIO &io = ImGui::GetIO();
	EXPECT_EQ(io.MousePos.x, 30);
	EXPECT_EQ(io.MousePos.y, 119) << "the engine's y counts from the bottom, the library's from the top";
	ASSERT_EQ(io.InputQueueCharacters.Size, 2);
	EXPECT_EQ(io.InputQueueCharacters[0], 'h');
	EXPECT_EQ(io.InputQueueCharacters[1], 0xE9);
	// The map ties the library's named keys to the engine's codes, which are also the indices of
	// KeysDown.
	EXPECT_EQ(io.KeyMap[ImGuiKey_Enter], input::Device::KeyEnter);
	EXPECT_EQ(io.KeyMap[ImGuiKey_Delete], input::Device::KeySuppr);
	EXPECT_EQ(io.DisplaySize.x, float(kWidth));
	gui.Unlock();
	// Nothing new is typed before this show, so characters still in the queue would be typed a
	// second time.
	Show();
	gui.Lock();
	EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 0) << "delivered once";
	gui.Unlock();
}

TEST_F(GuiFrame, ClosingAndReopeningGivesAWorkingGuiWithANewFontTexture) {
	BuildWindow();
	Show();
	gui.Lock();
	// The shared pointer adds a reference of its own, which keeps the texture alive after the
	// close. The new texture therefore cannot be given the same address, and the pointer
	// comparison after the reopen is meaningful.
	shared_ptr<gpu::Texture> old_font = static_cast<gpu::Texture *>(ImGui::GetIO().Fonts->TexID);
	gui.Unlock();
	ASSERT_NE(old_font, nullptr);
	EXPECT_STREQ(old_font->GetName().c_str(), "IMGUI Default font");
	EXPECT_GE(old_font->get_refcount(), 2) << "the GUI's and this test's";
	ImGuiContext *old_context = DearImGui::GetContext();

	renderer->Close();
	// The one reference left is the one this test holds, so the count proves that the close
	// released the others.
	EXPECT_EQ(old_font->get_refcount(), 1) << "the GUI let go of its font";
	EXPECT_EQ(DearImGui::GetContext(), nullptr);
	EXPECT_FALSE(gui.Begin("closed")) << "no frame while closed";
	// Begin opened nothing, yet this End must not log a refusal as it would during a frame. The
	// empty error list below checks that.
	gui.End();
	EXPECT_TRUE(Errors().empty());

	ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
	// Reopening gives the renderer a new window, so the input has to be pointed at its handle
	// again.
	input->SetWindow(renderer->GetDefaultOutputWindow()->GetHandle());
	EXPECT_NE(DearImGui::GetContext(), nullptr);
	(void)old_context;
	gui.Lock();
	gpu::Texture *new_font = static_cast<gpu::Texture *>(ImGui::GetIO().Fonts->TexID);
	gui.Unlock();
	ASSERT_NE(new_font, nullptr);
	EXPECT_NE(new_font, old_font.get());
	BuildWindow();
	Show();
	BuildWindow();
	Show();
	const Picture picture = Capture();
	EXPECT_FALSE(Near(PixelAt(picture, 60, 44), Rgba{0, 0, 255, 255}, 0)) << "the window is drawn again";
	EXPECT_TRUE(Near(PixelAt(picture, 150, 100), Rgba{0, 0, 255, 255}, 0));
}

// An index of 16 bits wraps past 65,535. The red rectangle follows 20,000 * 4 = 80,000 vertices,
// and 80,000 - 65,536 = 14,464 would name corners of a white one, so red would be missing at (110,
// 70).
TEST_F(GuiFrame, AWindowOfMoreThan65535VerticesDrawsItsLastItems) {
	gui.Lock();
	gui.SetNextWindowPos(0, 0);
	gui.SetNextWindowSize(float(kWidth), float(kHeight));
	gui.Begin("Many", DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoScrollbar));
	// The draw list belongs to the current window, so it has to be fetched between Begin and End.
	ImDrawList *list = ImGui::GetWindowDrawList();
	// 20,000 rectangles of 4 vertices each, the red one last.
	for (int i = 0; i < 20000; ++i)
		list->AddRectFilled(ImVec2(4, 4), ImVec2(5, 5), IM_COL32(255, 255, 255, 255));
	list->AddRectFilled(ImVec2(100, 60), ImVec2(120, 80), IM_COL32(255, 0, 0, 255));
	gui.End();
	gui.Unlock();
	Show();
	const Picture picture = Capture();
	EXPECT_TRUE(Near(PixelAt(picture, 110, 70), Rgba{255, 0, 0, 255}, 0));
	EXPECT_TRUE(Near(PixelAt(picture, 4, 4), Rgba{255, 255, 255, 255}, 0));
	EXPECT_TRUE(Errors().empty());
}

// It is never set back, so the single check after the loop covers both rounds.
bool callback_called = false;
void MarkCalled(const ImDrawList *, const ImDrawCmd *) { callback_called = true; }

TEST_F(GuiFrame, CallbacksAreNeverCalledAndNullTexturesNeverBoundYetLaterCommandsDraw) {
	// The second value is a marker the library defines, not the address of a function, so a
	// renderer that called it would jump to an invalid address.
	for (ImDrawCallback callback : {ImDrawCallback(MarkCalled), ImDrawCallback_ResetRenderState}) {
		gui.Lock();
		gui.SetNextWindowPos(0, 0);
		gui.SetNextWindowSize(float(kWidth), float(kHeight));
		gui.Begin("Commands", DearImGui::WindowFlags_NoTitleBar);
		ImDrawList *list = ImGui::GetWindowDrawList();
		list->AddRectFilled(ImVec2(10, 60), ImVec2(30, 80), IM_COL32(0, 255, 0, 255));
		// A callback takes a draw command of its own, so the green rectangle lies in a command
		// before it and the red one in a command after it. Both colours show that skipping it
		// drops neither neighbour.
		list->AddCallback(callback, nullptr);
		// A command of its own with no texture, then one with the font again.
		ImGui::Image(ImTextureID(nullptr), ImVec2(16, 16));
		list->AddRectFilled(ImVec2(100, 60), ImVec2(120, 80), IM_COL32(255, 0, 0, 255));
		gui.End();
		gui.Unlock();
		Show();
		const Picture picture = Capture();
		EXPECT_TRUE(Near(PixelAt(picture, 20, 70), Rgba{0, 255, 0, 255}, 0));
		EXPECT_TRUE(Near(PixelAt(picture, 110, 70), Rgba{255, 0, 0, 255}, 0)) << "drawn after the callback";
	}
	EXPECT_FALSE(callback_called);
}

TEST_F(GuiFrame, KeysReachTheLibrarysTableByTheEngineCodes) {
	// Only the scancode is filled in and the key symbol stays 0, so the mapping under test has to
	// work from the scancode.
	const auto push_key = [](SDL_Scancode scancode, bool down) {
		SDL_Event event{};
		event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		event.key.keysym.scancode = scancode;
		// ASSERT_EQ returns from this lambda alone; the test itself goes on after a failed push.
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	};
	push_key(SDL_SCANCODE_A, true);
	push_key(SDL_SCANCODE_RCTRL, true);
	push_key(SDL_SCANCODE_Z, true);
	Show();
	gui.Lock();
	const ImGuiIO &io = ImGui::GetIO();
	EXPECT_TRUE(io.KeysDown[input::Device::KeyA]);
	EXPECT_TRUE(io.KeysDown[input::Device::KeyZ]);
	EXPECT_FALSE(io.KeysDown[input::Device::KeyB]);
	EXPECT_TRUE(io.KeyCtrl) << "the right control key";
	EXPECT_FALSE(io.KeyShift);
	gui.Unlock();
	push_key(SDL_SCANCODE_A, false);
	push_key(SDL_SCANCODE_RCTRL, false);
	push_key(SDL_SCANCODE_Z, false);
	Show();
	gui.Lock();
	EXPECT_FALSE(ImGui::GetIO().KeysDown[input::Device::KeyA]);
	EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
	gui.Unlock();
	// A second connection changes nothing: typed text reaches the library once.
	DearImGui::ConnectRenderer(*renderer);
	// A second listener would deliver each typed character twice, so the count must stay at 1.
	EXPECT_EQ(input->GetTextInputSignal().GetListenerCount(), 1u);
	EXPECT_EQ(renderer->show_frame_signal.GetListenerCount(), 2u) << "the input update and the GUI";
}

TEST_F(GuiFrame, TheSettingsFileIsWrittenAtTheCloseOnlyWhenNamed) {
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_gui_settings";
	// Remains of an earlier, interrupted run would make the checks for existing files meaningless.
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	const std::string named = (folder / "gui.ini").string();
	gui.SetIniFilename(named.c_str());
	EXPECT_STREQ(gui.GetSettingsFilename(), named.c_str());
	// A window has to be built and shown first, since the saved file lists the windows the library
	// has seen.
	BuildWindow();
	Show();
	renderer->Close();
	EXPECT_TRUE(std::filesystem::exists(named));
	std::ifstream file(named);
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// In the library's settings format the first bracket names the kind of entry and the second
	// the window's title, which BuildWindow sets to "Window".
	EXPECT_NE(text.find("[Window][Window]"), std::string::npos) << text;

	// Empty: nothing is written, and the new context keeps that.
	std::filesystem::remove(named);
	// The name is changed while no context exists, so the next open has to pass the empty name on
	// to the new one.
	gui.SetIniFilename("");
	ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
	BuildWindow();
	Show();
	renderer->Close();
	EXPECT_FALSE(std::filesystem::exists(named));
	// An empty folder also rules out a file written under some other name.
	EXPECT_TRUE(std::filesystem::is_empty(folder));
	std::filesystem::remove_all(folder);
}

TEST_F(GuiFrame, SettingsFilesThatAreNoRegularFilesAreRefusedWithALineAndKept) {
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_gui_fifo_settings";
	std::filesystem::remove_all(folder);
	// This makes the outer folder too, and gives the second settings name a directory where a file
	// is expected.
	std::filesystem::create_directories(folder / "folder.ini");
	const std::string fifo = (folder / "fifo.ini").string(), directory = (folder / "folder.ini").string();
	// Opening a FIFO for reading normally blocks until a writer appears, so a plain open of the
	// settings would hang here.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	for (const std::string &named : {fifo, directory}) {
		SCOPED_TRACE(named);
		// The library reads its settings once per context, so each name needs a close before it
		// and a fresh open after it.
		renderer->Close();
		gui.SetIniFilename(named.c_str());
		// Taking the errors empties the list, so the comparison below sees only what this round
		// logs.
		Errors();
		// Neither the first frame's read nor the close's save waits on it.
		ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
		BuildWindow();
		Show();
		EXPECT_EQ(Errors(), std::vector<std::string>{"GUI: the settings file '" + named +
		                                             "' cannot be read; the GUI starts without it"});
		renderer->Close();
		const std::vector<std::string> errors = Errors();
		ASSERT_FALSE(errors.empty());
		// Only the last line is compared, so the close may log other errors before it.
		EXPECT_EQ(errors.back(), "GUI: the settings file '" + named + "' cannot be saved; the old one is kept");
	}
	// The type of both entries is checked because a save that replaced them with a regular file
	// would pass a mere test for existence.
	EXPECT_TRUE(std::filesystem::is_fifo(fifo));
	EXPECT_TRUE(std::filesystem::is_directory(directory));
	gui.SetIniFilename("");
	ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
	std::filesystem::remove_all(folder);
}

TEST_F(GuiFrame, EmptyOrDamagedSettingsFilesAreReadSafely) {
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_gui_damaged_settings";
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	const std::string named = (folder / "gui.ini").string();
	// The third entry starts with a zero byte, so its length is passed: 3 bytes and the 8 of
	// "[Window]" make 11. The fourth uses the title BuildWindow gives its window, so its values
	// are aimed at the window being drawn.
	const std::string contents[] = {
	    "",
	    "[Window][",
	    std::string("\0\x01\xff[Window]", 11),
	    "[Window][Window]\nPos=1e40,-2147483648\nSize=-5,99999999999\nCollapsed=7\n",
	    "[Table][0x1234,999999]\nColumn 9999 Width=-1\n",
	    std::string(70000, '['),
	};
	gui.SetIniFilename(named.c_str());
	for (const std::string &content : contents) {
		// The close comes before the write because closing saves the settings file and would
		// replace the damaged content.
		renderer->Close();
		// The stream is a temporary that closes at the end of this statement, so the file is
		// complete before the open below.
		std::ofstream(named, std::ios::binary | std::ios::trunc) << content;
		ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
		BuildWindow();
		Show();
		BuildWindow();
		Show();
		// BuildWindow sets place and size in each frame, so a damaged position in the file must
		// not move the window off this pixel.
		EXPECT_FALSE(Near(PixelAt(Capture(), 60, 44), Rgba{0, 0, 255, 255}, 0)) << content.size();
	}
	renderer->Close();
	gui.SetIniFilename("");
	std::filesystem::remove_all(folder);
}

TEST_F(GuiFrame, SettingsSurviveAReopenAndTheVersionIsTheLibrarys) {
	gui.SetFontGlobalScale(1.5f);
	gui.SetFontAllowUserScaling(true);
	renderer->Close();
	// No context exists at this point, so the value must come from the GUI object itself.
	EXPECT_EQ(gui.GetFontGlobalScale(), 1.5f);
	ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden));
	gui.Lock();
	EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.5f);
	EXPECT_TRUE(ImGui::GetIO().FontAllowUserScaling);
	gui.Unlock();
	EXPECT_TRUE(gui.GetFontAllowUserScaling());
	// Both settings outlive a renderer, as shown above, so they are put back before another test
	// can meet them.
	gui.SetFontGlobalScale(1);
	gui.SetFontAllowUserScaling(false);
	EXPECT_STREQ(gui.GetVersion(), "1.86");
}

} // namespace
} // namespace vx::test
