// The widgets driven as a user drives them: mouse and typed text pushed as window events, answers
// read back frame by frame, and the image's pixels read from the framebuffer.
#include "tests/engine/imgui/gui_fixture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <map>

namespace vx::test {
namespace {

constexpr int kBigWidth = 320, kBigHeight = 240;

struct Rect {
	Vector2 min, max;
	Vector2 Centre() const { return Vector2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

shared_ptr<gpu::Texture> MakeTexture(gpu::Renderer &renderer, const uint8_t (&rgba)[16]) {
	shared_ptr<gpu::Texture> texture = renderer.NewTexture("2x2");
	EXPECT_TRUE(renderer.CreateTexture(texture.get(), rgba, sizeof(rgba), 2, 2, gpu::Texture::RGBA8, gpu::Texture::NoAA,
	                                   gpu::Texture::UsageDefault, false));
	return texture;
}

// One window holding a button, a check box, a text field, a slider, a combo box, a list box and
// an image of a 2 x 2 texture drawn at 32 x 32, on a 320 x 240 window.
class GuiWidgets : public GuiOnRenderer {
protected:
	void SetUp() override {
		GuiOnRenderer::SetUp();
		renderer->Close();
		ASSERT_TRUE(renderer->Open(kBigWidth, kBigHeight, 32, vx::Window::Hidden));
		input->SetWindow(renderer->GetDefaultOutputWindow()->GetHandle());
		renderer->UpdateOutputWindow();
		input->Update();
		static const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
		texture = MakeTexture(*renderer, texels);
		for (const char *item : {"Apple", "Banana", "Cherry", "Damson"})
			items.push_back(string(item));
	}
	void TearDown() override {
		texture.reset();
		GuiOnRenderer::TearDown();
	}

	void Build() {
		gui.Lock();
		gui.SetNextWindowPos(0, 0);
		gui.SetNextWindowSize(float(kBigWidth), float(kBigHeight));
		gui.Begin("Widgets", DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar |
		                                            DearImGui::WindowFlags_NoResize | DearImGui::WindowFlags_NoMove));
		clicked = gui.Button("Press");
		Record("button");
		checked = gui.Checkbox("Check", checked);
		Record("checkbox");
		text = gui.InputText("Text", text.c_str());
		Record("text");
		slider_changed = gui.SliderFloat("Slide", &slider, 0, 1);
		Record("slider");
		combo = gui.Combo("Choose", items, combo);
		Record("combo");
		// The list's pop-up while it is open: where its rows begin, and where the list's first row
		// is, scrolled.
		if (const ImGuiWindow *popup = ImGui::FindWindowByName("##Combo_00"); popup && popup->Active) {
			rows_top = popup->InnerRect.Min.y + popup->WindowPadding.y;
			list_top = rows_top - popup->Scroll.y;
		}
		list_changed = gui.ListBox("List", items, &list);
		Record("list");
		row_pitch = ImGui::GetTextLineHeightWithSpacing();
		gui.Image(texture.get(), Vector2(32, 32));
		Record("image");
		gui.End();
		gui.Unlock();
	}
	void Record(const char *name) { rects[name] = Rect{gui.GetItemRectMin(), gui.GetItemRectMax()}; }
	// Shows the built frame, so that the events pushed since reach the library, then builds again.
	void Frame() {
		Show();
		Build();
	}
	void MoveTo(Vector2 at) {
		PushMotion(int(at.x), int(at.y));
		Frame();
	}
	void Press(bool down) {
		PushButton(down);
		Frame();
	}
	void Click(Vector2 at) {
		MoveTo(at);
		Press(true);
		Press(false);
	}

	shared_ptr<gpu::Texture> texture;
	vector<string> items;
	std::map<std::string, Rect> rects;
	float row_pitch = 0;
	float rows_top = 0, list_top = 0;

	bool clicked = false, checked = false, slider_changed = false, list_changed = false;
	string text = "xy";
	float slider = 0;
	int combo = 0, list = -1;
};

TEST_F(GuiWidgets, AButtonAnswersTrueExactlyAtTheFrameThatSeesTheRelease) {
	Build();
	MoveTo(rects["button"].Centre());
	EXPECT_FALSE(clicked) << "hovered";
	Press(true);
	EXPECT_FALSE(clicked) << "held";
	Press(false);
	EXPECT_TRUE(clicked) << "released over it";
	Frame();
	EXPECT_FALSE(clicked) << "once";
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiWidgets, AClickOnTheCheckBoxTurnsItsState) {
	Build();
	for (bool expected : {true, false, true}) {
		Click(rects["checkbox"].Centre());
		EXPECT_EQ(checked, expected);
		Frame();
		EXPECT_EQ(checked, expected) << "kept on frames without a click";
	}
}

TEST_F(GuiWidgets, TextTypedIntoTheFieldIsAddedToTheTextAnswered) {
	Build();
	// Well right of the text, inside the field (the label is right of it).
	const Rect field = rects["text"];
	Click(Vector2(field.min.x + 120, field.Centre().y));
	EXPECT_STREQ(text.text(), "xy") << "a click alone changes nothing";
	PushText("abc");
	Frame();
	EXPECT_STREQ(text.text(), "xyabc");
	PushKey(SDL_SCANCODE_RETURN, true);
	Frame();
	PushKey(SDL_SCANCODE_RETURN, false);
	Frame();
	Frame();
	EXPECT_STREQ(text.text(), "xyabc") << "the whole text, every frame";
}

TEST_F(GuiWidgets, ADragOnTheSliderChangesItsValue) {
	Build();
	const Rect bar = rects["slider"];
	MoveTo(Vector2(bar.min.x + 4, bar.Centre().y));
	Press(true);
	const float pressed = slider;
	EXPECT_LT(pressed, 0.1f);
	bool changed = false;
	for (float x : {40.0f, 80.0f, 120.0f}) {
		MoveTo(Vector2(bar.min.x + x, bar.Centre().y));
		changed = changed || slider_changed;
	}
	Press(false);
	EXPECT_TRUE(changed);
	EXPECT_GT(slider, pressed + 0.3f);
	EXPECT_LE(slider, 1.0f);
}

TEST_F(GuiWidgets, AClickOnAListRowWritesItsIndexAndReportsTheChangeOnce) {
	Build();
	EXPECT_EQ(list, -1);
	const Rect box = rects["list"];
	const float frame_padding = 3;
	Click(Vector2(box.min.x + 10, box.min.y + frame_padding + 2 * row_pitch + row_pitch / 2 - 2));
	EXPECT_EQ(list, 2);
	EXPECT_TRUE(list_changed);
	Frame();
	EXPECT_FALSE(list_changed);
	EXPECT_EQ(list, 2);
}

TEST_F(GuiWidgets, APickInTheComboBoxAnswersItsIndex) {
	Build();
	Click(rects["combo"].Centre());
	EXPECT_EQ(combo, 0) << "opening picks nothing";
	// The list opens below the box, inside the popup's padding.
	const Rect box = rects["combo"];
	const Vector2 first_row(box.min.x + 10, box.max.y + ImGui::GetStyle().WindowPadding.y);
	Click(Vector2(first_row.x, first_row.y + 3 * row_pitch + row_pitch / 2 - 2));
	EXPECT_EQ(combo, 3);
	Frame();
	EXPECT_EQ(combo, 3);
}

TEST_F(GuiWidgets, ALongComboListOpensAtItsCurrentItemAndPicksAsAShortOne) {
	items = vector<string>();
	for (int i = 0; i < 100000; ++i)
		items.push_back(string(("Item " + std::to_string(i)).c_str()));
	combo = 70000;
	Build();
	Click(rects["combo"].Centre());
	EXPECT_EQ(combo, 70000) << "opening picks nothing";
	Frame();
	EXPECT_LT(list_top, -1000000) << "scrolled to the current item";
	// The third row the pop-up shows, and its index in the list.
	const float y = rows_top + 2.5f * row_pitch;
	const int row = int((y - list_top) / row_pitch);
	EXPECT_NEAR(row, 70000, 8);
	Click(Vector2(rects["combo"].min.x + 10, y));
	EXPECT_EQ(combo, row);
}

TEST_F(GuiWidgets, TheImagesTexelsReadBackAtTheCentresOfItsQuarters) {
	Build();
	Frame();
	Show();
	const Picture picture = Capture();
	const Rect image = rects["image"];
	EXPECT_EQ(image.max.x - image.min.x, 34) << "32 and its border";
	// Inside the border; the pixels next to the quarters' centres on their outer side, where
	// the filter clamped at the edge takes one texel alone.
	const int x = int(image.min.x) + 1, y = int(image.min.y) + 1;
	EXPECT_TRUE(Near(PixelAt(picture, x + 7, y + 7), Rgba{255, 0, 0, 255}, 0));
	EXPECT_TRUE(Near(PixelAt(picture, x + 24, y + 7), Rgba{0, 255, 0, 255}, 0));
	EXPECT_TRUE(Near(PixelAt(picture, x + 7, y + 24), Rgba{0, 0, 255, 255}, 0));
	EXPECT_TRUE(Near(PixelAt(picture, x + 24, y + 24), Rgba{255, 255, 255, 255}, 0));
	// The default border is opaque black.
	EXPECT_TRUE(Near(PixelAt(picture, x - 1, y + 16), Rgba{0, 0, 0, 255}, 0));
	EXPECT_TRUE(Near(PixelAt(picture, x + 16, y + 32), Rgba{0, 0, 0, 255}, 0));
}

} // namespace
} // namespace vx::test
