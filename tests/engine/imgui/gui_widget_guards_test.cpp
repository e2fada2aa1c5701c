// The widgets' answers at their edges, and every argument a script can give them leaving the
// process running: the library aborts or reads memory on many of them.
#include "tests/engine/imgui/gui_fixture.h"

#include <imgui.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

namespace vx::test {
namespace {

// Drives the GUI's widgets with arguments at and beyond their edges and checks what each answers,
// how large it is drawn and which textures it holds. Most tests build frames through InWindow,
// which locks the GUI, runs a body between Begin and End, unlocks and then shows the frame. Events
// pushed beforehand reach the library with that closing Show, so their effect appears in the body
// of a later frame. Where a test must look between building and showing, or at a closed renderer,
// it calls the GUI directly. Errors is read at the end of many tests, so a logged error fails them
// even when the answers are right.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kAllBits = 0xFFFFFFFF;

using TextFlags = DearImGui::InputTextFlags;

// Compares bytes because a NaN component is unequal to itself under ==, so an untouched colour
// holding NaN would seem changed.
bool SameBits(const Color &a, const Color &b) { return std::memcmp(&a, &b, sizeof(Color)) == 0; }

// Makes a texture of one opaque RGBA8 texel, so a correct draw shows the same colour at each pixel
// it covers. The caller gets the single reference, which the reference count checks below start
// from.
shared_ptr<gpu::Texture> MakeTexture(gpu::Renderer &renderer, uint8_t r, uint8_t g, uint8_t b) {
	shared_ptr<gpu::Texture> texture = renderer.NewTexture("plain");
	const uint8_t texel[4] = {r, g, b, 255};
	EXPECT_TRUE(renderer.CreateTexture(texture.get(), texel, sizeof(texel), 1, 1, gpu::Texture::RGBA8,
	                                   gpu::Texture::NoAA, gpu::Texture::UsageDefault, false));
	return texture;
}

// Adds to the renderer fixture a call that makes one complete frame. The window name stays the
// same between calls by default, so the library's state for the window and its widgets carries
// over from one frame to the next.
class GuiWidgetGuards : public GuiOnRenderer {
protected:
	// Runs the body inside a window filling the display, then shows the frame.
	void InWindow(const std::function<void()> &body, const char *name = "Guards") {
		// The lock covers the whole frame from the window's position to End, so another thread's
		// widgets cannot land between them. Failed EXPECT checks in the body do not leave it, so
		// End and Unlock still run.
		gui.Lock();
		gui.SetNextWindowPos(0, 0);
		gui.SetNextWindowSize(float(kWidth), float(kHeight));
		gui.Begin(name, DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoResize |
		                                       DearImGui::WindowFlags_NoMove));
		body();
		gui.End();
		gui.Unlock();
		// Shown after Unlock. This is also the point where events pushed before the call reach the
		// library, which is after the body has run.
		Show();
	}
};

TEST_F(GuiWidgetGuards, NoArgumentAbortsOrReadsPastItsEnd) {
	// The label is far longer than an ordinary one and ends in conversions that would read or
	// write through missing arguments if it were ever used as a format. The string owns the bytes
	// behind the pointer and outlives all the cases.
	const std::string long_label = std::string(100000, 'L') + "%s%n%d";
	const char *hostile = long_label.c_str();
	// Three items, one of them empty and one made of conversions, so the valid indices are 0 to 2.
	vector<string> items;
	items.push_back(string("one"));
	items.push_back(string());
	items.push_back(string("%s%n"));
	const vector<string> no_items;
	array<float> values;
	values.resize(4);
	values[0] = kNan, values[1] = kInf, values[2] = -kInf, values[3] = FLT_MAX;
	const array<float> no_values;
	shared_ptr<gpu::Texture> texture = MakeTexture(*renderer, 255, 0, 0);

	// The text names the case in a failure message. The builders capture the test's locals by
	// reference, which holds because they run before the test returns.
	struct Case {
		const char *what;
		std::function<void(DearImGui &)> build;
	};
	const Case cases[] = {
	    {"all flag bits",
	     [&](DearImGui &g) {
		     const TextFlags all = TextFlags(kAllBits);
		     g.InputText("t", "text", all);
		     g.InputTextMultiline("m", "text", 0, 0, all);
		     float f = 1;
		     int i = 1;
		     Vector2 v2;
		     Vector3 v3;
		     Vector4 v4;
		     iVector2 iv2;
		     g.InputFloat("f", &f, 1, 10, 3, all);
		     g.InputInt("i", &i, 1, 100, all);
		     // The third argument runs through -1, 99 and INT_MIN in these three calls, together
		     // with all the flags.
		     g.InputVector2("v2", &v2, -1, all);
		     g.InputVector3("v3", &v3, 99, all);
		     g.InputVector4("v4", &v4, INT_MIN, all);
		     g.InputiVector2("iv2", &iv2, all);
		     // Each bit is also tried alone, since with all of them set one flag can hide another,
		     // as read-only hides what typing would do. The shift is unsigned so that bit 31 is
		     // well defined.
		     for (uint32_t bit = 0; bit < 32; ++bit)
			     g.InputText(("bit " + std::to_string(bit)).c_str(), "x", TextFlags(1u << bit));
	     }},
	    {"slider limits at the types' ends, reversed and not numbers",
	     [&](DearImGui &g) {
		     // Each pair breaks a different piece of slider arithmetic. FLT_MAX minus -FLT_MAX
		     // overflows to infinity, 5 to 5 gives a range of zero to divide by, and 1 to 0 runs
		     // backwards.
		     const std::pair<float, float> float_limits[] = {{-FLT_MAX, FLT_MAX},
		                                                     {FLT_MAX, -FLT_MAX},
		                                                     {-kInf, kInf},
		                                                     {kNan, kNan},
		                                                     {1, 0},
		                                                     {5, 5},
		                                                     {kNan, 1},
		                                                     {0, kInf}};
		     // Counts on through both loops. Eight float ranges with four starts use ##f0 to
		     // ##f31, and the integer sliders go on from ##i32. Widgets within one round still
		     // share an id on purpose or gain a suffix.
		     int n = 0;
		     for (const auto &[low, high] : float_limits)
			     for (float start : {0.0f, kNan, kInf, -FLT_MAX}) {
				     const std::string id = "##f" + std::to_string(n++);
				     float f = start;
				     Vector2 v2(start, start);
				     Vector3 v3(start, start, start);
				     Vector4 v4(start, start, start, start);
				     g.SliderFloat(id.c_str(), &f, low, high);
				     g.SliderFloat((id + "p").c_str(), &f, low, high, "%.3f", 3);
				     g.SliderFloat((id + "n").c_str(), &f, low, high, "%.3f", kNan);
				     g.SliderVector2(id.c_str(), &v2, low, high);
				     g.SliderVector3(id.c_str(), &v3, low, high, nullptr, 0);
				     g.SliderVector4(id.c_str(), &v4, low, high, "%e", -2);
				     g.SliderAngle(id.c_str(), &f, low, high);
			     }
		     // The full range is 4294967295 wide, which an int cannot hold, so a width computed as
		     // high minus low in int would overflow.
		     const std::pair<int, int> int_limits[] = {
		         {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {0, INT_MAX}, {INT_MIN, 0}, {3, 3}, {10, -10}};
		     for (const auto &[low, high] : int_limits)
			     for (int start : {0, INT_MIN, INT_MAX}) {
				     const std::string id = "##i" + std::to_string(n++);
				     int i = start;
				     iVector2 v(start, start);
				     g.SliderInt(id.c_str(), &i, low, high);
				     g.SlideriVector2(id.c_str(), &v, low, high, "%d");
				     // The step arguments are the ends of int, so adding or negating them can
				     // overflow.
				     g.InputInt(id.c_str(), &i, INT_MAX, INT_MIN);
			     }
	     }},
	    {"hostile formats and texts",
	     [&](DearImGui &g) {
		     float f = 0.5f;
		     int i = 5;
		     // Each text goes in both as label and as format or overlay. %s and %n want pointers
		     // that are not passed, %*d takes one argument more than there is, %Lf wants another
		     // type, and a lone % is unfinished.
		     for (const char *format : {"%s %s %s", "%n", "%*d", "%Lf", "%.*f", "%999999999f", "%p%p", "%", hostile}) {
			     g.SliderFloat(format, &f, 0, 1, format);
			     g.SliderInt(format, &i, 0, 10, format);
			     g.PlotLines(format, values, format);
			     g.ProgressBar(0.5f, -1, 0, format);
		     }
		     g.Button(hostile);
		     g.SmallButton(hostile);
		     g.Checkbox(hostile, true);
		     g.RadioButton(hostile, true);
		     g.Combo(hostile, items, 2);
		     int current = 2;
		     g.ListBox(hostile, items, &current);
		     g.ColorEdit(hostile, Color::White);
		     g.InputText(hostile, hostile);
		     g.InputTextMultiline(hostile, hostile);
		     g.InputFloat(hostile, &f);
		     g.InvisibleButton(hostile, 5, 5);
	     }},
	    {"null and empty labels, texts, values and textures",
	     [&](DearImGui &g) {
		     // The cast gives both list elements one type; a bare nullptr beside a string literal
		     // would not let the list's type be deduced. The same pointer then serves as label,
		     // text, format and overlay.
		     for (const char *label : {static_cast<const char *>(nullptr), ""}) {
			     g.Button(label);
			     g.SmallButton(label);
			     g.InvisibleButton(label, 4, 4);
			     g.Checkbox(label, false);
			     g.RadioButton(label, false);
			     g.Combo(label, items, 0);
			     int current = 0;
			     g.ListBox(label, items, &current);
			     g.ColorEdit(label, Color::Red);
			     g.InputText(label, label);
			     g.InputTextMultiline(label, label);
			     // Null value pointers leave the slider nothing to read or write, so the call must
			     // cope before it touches the value.
			     g.SliderFloat(label, nullptr, 0, 1, label);
			     g.SliderInt(label, nullptr, 0, 1, label);
			     g.PlotLines(label, values, label);
			     g.PlotHistogram(label, no_values, 0, 1, label);
		     }
		     g.ListBox("null current", items, nullptr);
		     g.InputFloat("null", nullptr);
		     g.InputInt("null", nullptr);
		     g.InputVector2("null", nullptr);
		     g.InputVector3("null", nullptr);
		     g.InputVector4("null", nullptr);
		     g.InputiVector2("null", nullptr);
		     g.SliderVector2("null", nullptr, 0, 1);
		     g.SliderVector3("null", nullptr, 0, 1);
		     g.SliderVector4("null", nullptr, 0, 1);
		     g.SliderAngle("null", nullptr);
		     g.SlideriVector2("null", nullptr, 0, 1);
		     g.Image(nullptr, Vector2(8, 8));
		     EXPECT_FALSE(g.ImageButton(nullptr, Vector2(8, 8)));
	     }},
	    {"sizes, fractions and colours that are not numbers",
	     [&](DearImGui &g) {
		     // 3e9 is finite yet above INT_MAX, 2147483647, so it catches a conversion to int that
		     // a test for infinity or NaN would let through.
		     for (float size : {0.0f, -5.0f, kNan, kInf, -kInf, FLT_MAX, 3e9f}) {
			     g.Button("b", size, size);
			     g.InvisibleButton("i", size, size);
			     // One side is exactly zero while the other is extreme, a mix that a check on both
			     // sides together could miss.
			     g.InvisibleButton("i0", 0, size);
			     g.InputTextMultiline("m", "x", size, size);
			     g.ProgressBar(size, size, size);
			     g.PlotLines("p", values, size, -size, nullptr, Vector2(size, size));
			     g.PlotLines("p", values, nullptr, Vector2(size, 1));
			     g.PlotHistogram("h", values, nullptr, Vector2(size, size));
			     g.Image(texture.get(), Vector2(size, size), Vector2(size, 0), Vector2(1, size));
			     g.ImageButton(texture.get(), Vector2(size, size), Vector2(0, 0), Vector2(1, 1), 2);
		     }
		     g.PlotLines("empty", no_values);
		     g.PlotHistogram("empty", no_values);
		     // The last argument is padding added on both sides, so INT_MAX doubled no longer fits
		     // an int, and INT_MIN is a padding far below zero.
		     g.ImageButton(texture.get(), Vector2(8, 8), Vector2(0, 0), Vector2(1, 1), INT_MAX);
		     g.ImageButton(texture.get(), Vector2(8, 8), Vector2(0, 0), Vector2(1, 1), INT_MIN);
		     // Two NaNs and both infinities. The widgets must hand the colour back bit for bit,
		     // without clamping it or turning it into a number.
		     const Color odd(kNan, kInf, -kInf, kNan);
		     EXPECT_TRUE(SameBits(g.ColorButton(odd), odd));
		     EXPECT_TRUE(SameBits(g.ColorEdit("odd", odd), odd));
		     g.ColorEdit("odd alpha", odd, false);
		     g.Image(texture.get(), Vector2(4, 4), Vector2(0, 0), Vector2(1, 1), odd, odd);
	     }},
	    {"indices outside the list",
	     [&](DearImGui &g) {
		     // With three items, 3 is the first index past the end and -1 the last before the
		     // start. Combo answers the index it was given, and ListBox reports no change and
		     // leaves the caller's variable as it was.
		     for (int current : {-1, 3, 4, INT_MIN, INT_MAX}) {
			     EXPECT_EQ(g.Combo("c", items, current), current);
			     EXPECT_EQ(g.Combo("none", no_items, current), current);
			     int index = current;
			     EXPECT_FALSE(g.ListBox("l", items, &index));
			     EXPECT_FALSE(g.ListBox("none", no_items, &index));
			     EXPECT_EQ(index, current);
		     }
	     }},
	    {"colliding ids",
	     [&](DearImGui &g) {
		     // Button, check box, text field and slider share the label Same within one window,
		     // and each is repeated, so the library sees the same id from widgets of different
		     // kinds as well as of one kind.
		     for (int n = 0; n < 3; ++n) {
			     g.Button("Same");
			     g.Checkbox("Same", n == 1);
			     g.ColorButton(Color::Red);
			     g.ImageButton(texture.get(), Vector2(4, 4));
			     g.InputText("Same", "x");
			     float f = 0;
			     g.SliderFloat("Same", &f, 0, 1);
		     }
	     }},
	};
	for (const Case &c : cases) {
		// Called for its effect, with the result dropped, so that the check after the two frames
		// speaks of this case and not of an earlier one.
		Errors();
		InWindow([&] { c.build(gui); });
		// Once more, over the state the first frame left.
		InWindow([&] { c.build(gui); });
		EXPECT_TRUE(Errors().empty()) << c.what;
	}
	// The GUI still draws.
	InWindow([&] { gui.Button("After", 40, 40); });
	InWindow([&] { gui.Button("After", 40, 40); });
	// The 40 by 40 button near the window's corner covers this pixel, so its colour tells whether
	// drawing survived all the cases.
	EXPECT_FALSE(Near(PixelAt(Capture(), 20, 20), Rgba{0, 0, 255, 255}, 0));
}

TEST_F(GuiWidgetGuards, ClickedHostileWidgetsStayAlive) {
	// Active widgets run other paths of the library: the text field, the slider being dragged,
	// the open combo and the colour editor's picker.
	const std::string long_text(100000, 'x');
	vector<string> items;
	for (int n = 0; n < 3; ++n)
		items.push_back(string("item"));
	// Both values live outside the builder and carry over between frames, so whatever a drag
	// writes into them is the next frame's input.
	float f = kNan;
	int i = INT_MIN;
	const auto build = [&] {
		gui.SetNextWindowPos(0, 0);
		gui.InputText("##t", long_text.c_str(), TextFlags(kAllBits));
		gui.SliderFloat("##f", &f, -FLT_MAX, FLT_MAX, "%s%s%s", kNan);
		gui.SliderInt("##i", &i, INT_MIN, INT_MAX, "%n");
		gui.Combo("##c", items, INT_MIN);
		gui.ColorEdit("##e", Color(kNan, kNan, kNan, kNan));
	};
	InWindow(build);
	// Click every 12 pixels down the left of the window, holding and dragging each.
	for (int y = 6; y < 110; y += 12) {
		// Motion, press, drag and release each get a frame of their own. Merged into one, the
		// press could come before the library knows what the pointer is over, and a drag would
		// have no held frame behind it.
		PushMotion(20, y);
		InWindow(build);
		PushButton(true);
		InWindow(build);
		PushMotion(120, y);
		// The byte 0xff cannot occur in UTF-8, so a text field that is active gets a broken
		// sequence as well as format conversions while the button is still down.
		PushText("%s%n\xff");
		InWindow(build);
		PushButton(false);
		InWindow(build);
	}
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiWidgetGuards, AnswersOfWidgetsLeftAlone) {
	vector<string> items;
	for (const char *item : {"a", "b", "c"})
		items.push_back(string(item));
	const vector<string> no_items;
	std::string text_8191(8191, 'a'), text_8192(8192, 'b'), text_100000(100000, 'c');
	// A different last character shows that the end of the text is kept, not merely its length.
	// 8191 bytes is the longest text answered whole; the 8192 and 100000 byte texts come back cut
	// to their first 8191.
	text_8191.back() = 'z';
	InWindow([&] {
		EXPECT_FALSE(gui.Checkbox("off", false));
		EXPECT_TRUE(gui.Checkbox("on", true));
		EXPECT_FALSE(gui.Button("b"));
		// A radio button answers whether it was clicked, not whether it is on, so it is false here
		// although its state is true. The check box above answers its state instead.
		EXPECT_FALSE(gui.RadioButton("r", true));
		EXPECT_EQ(gui.Combo("c", items, 1), 1);
		EXPECT_EQ(gui.Combo("c-1", items, -1), -1);
		EXPECT_EQ(gui.Combo("c3", items, 3), 3);
		for (int current : {-1, 0, 7})
			EXPECT_EQ(gui.Combo("none", no_items, current), current);
		int current = -1;
		EXPECT_FALSE(gui.ListBox("l", items, &current));
		EXPECT_EQ(current, -1);
		// Blue lies above 1 and alpha below 0, so clamping to the usual range would show in the
		// bytes.
		const Color colour(0.25f, 0.5f, 2.0f, -1.0f);
		EXPECT_TRUE(SameBits(gui.ColorButton(colour, true, false), colour)) << "not clamped";
		EXPECT_TRUE(SameBits(gui.ColorEdit("e", colour), colour));

		EXPECT_STREQ(gui.InputText("t", "same").text(), "same");
		EXPECT_STREQ(gui.InputText("t0", nullptr).text(), "");
		EXPECT_EQ(std::string(gui.InputText("t1", text_8191.c_str()).text()), text_8191) << "whole";
		EXPECT_EQ(std::string(gui.InputText("t2", text_8192.c_str()).text()), text_8192.substr(0, 8191));
		EXPECT_EQ(std::string(gui.InputTextMultiline("t3", text_100000.c_str()).text()), text_100000.substr(0, 8191));
		// The text ends in a lead byte without its continuation. It must come back byte for byte
		// and not be repaired or cut.
		EXPECT_EQ(std::string(gui.InputText("t4", "é\xc3", TextFlags(16384)).text()), "é\xc3");

		// A quarter turn. The comparison is exact, so even the rounding of a trip through degrees
		// and back would fail it while nobody moves the slider.
		float radians = 1.5707964f;
		EXPECT_FALSE(gui.SliderAngle("angle", &radians));
		EXPECT_EQ(radians, 1.5707964f) << "kept in radians";
		float value = 2;
		EXPECT_FALSE(gui.SliderFloat("clamped", &value, 0, 1));
		EXPECT_EQ(value, 2) << "the library changes a value only when the user moves it";
		Vector3 v(1, 2, 3);
		EXPECT_FALSE(gui.InputVector3("v", &v));
		EXPECT_EQ(v, Vector3(1, 2, 3));
	});
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiWidgetGuards, SizesOfButtonsBarsAndImages) {
	shared_ptr<gpu::Texture> texture = MakeTexture(*renderer, 0, 255, 0);
	InWindow([&] {
		const ImGuiStyle &style = ImGui::GetStyle();
		const float frame = ImGui::GetFrameHeight();
		gui.ColorButton(Color::Red);
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(frame, frame));
		gui.ColorButton(Color::Red, true);
		// The second argument asks for the lower form, which has one frame padding in its height
		// where the full frame has two. With a 13 pixel font and a padding of 3, that is 19 wide
		// and 16 high.
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(frame, ImGui::GetFontSize() + style.FramePadding.y));

		// Kept to show that a button without size still takes a place in the layout: its rectangle
		// is empty, but its corner has moved on from the previous item's.
		const Vector2 before = gui.GetItemRectMax();
		EXPECT_FALSE(gui.InvisibleButton("zero"));
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(0, 0)) << "only its room";
		EXPECT_NE(gui.GetItemRectMax(), before);
		EXPECT_FALSE(gui.InvisibleButton("flat", 30, 0));
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(30, 0));
		gui.InvisibleButton("real", 30, 6);
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(30, 6));

		// Has to be read before the bar is placed, while the whole line is still free.
		const float available = gui.GetContentRegionAvail().x;
		gui.ProgressBar(0.5f);
		EXPECT_EQ(gui.GetItemRectSize().x, available) << "the whole width";
		gui.ProgressBar(0.5f, 50, 7, "%s");
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(50, 7));

		gui.Image(texture.get(), Vector2(10, 12));
		// A border of one pixel on each side makes 10 by 12 into 12 by 14. The next call turns the
		// border transparent, and the two extra pixels go away.
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(12, 14)) << "framed by its border";
		gui.Image(texture.get(), Vector2(10, 12), Vector2(0, 0), Vector2(1, 1), Color::White, Color::Transparent);
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(10, 12)) << "no border";
		// If the null image added an item, the last item's rectangle would move; an unchanged
		// corner shows that it was skipped.
		const Vector2 last = gui.GetItemRectMin();
		gui.Image(nullptr, Vector2(10, 12));
		EXPECT_EQ(gui.GetItemRectMin(), last) << "a null texture adds nothing";
		gui.ImageButton(texture.get(), Vector2(10, 12), Vector2(0, 0), Vector2(1, 1), 3);
		// The padding of 3 counts on both sides: 10 + 6 is 16 and 12 + 6 is 18.
		EXPECT_EQ(gui.GetItemRectSize(), Vector2(16, 18));
	});
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiWidgetGuards, TypedTextMeetsTheFieldsOptions) {
	// Pairs a set of flags with the keys typed and the text that must remain. With 2 | 4, a1fz
	// loses its z and is raised to A1F; with 1 the x drops out of 1+x2; with 8 the blank goes.
	struct Case {
		uint32_t flags;
		const char *typed;
		const char *result;
	};
	const Case cases[] = {
	    {0, "a1fz", "a1fz"}, {2 | 4, "a1fz", "A1F"}, {2 | 4 | 256, "a1fz", "A1F"}, {1, "1+x2", "1+2"},
	    {8, "a b", "ab"},    {16384, "abc", ""},     {kAllBits, "a1 z", ""}, // read-only among them
	};
	int n = 0;
	for (const Case &c : cases) {
		// A fresh label for each case gives the field a new id, so no editing state of the
		// previous case leaks into it.
		const std::string label = "##field" + std::to_string(n++);
		string text;
		Vector2 min, max;
		const auto build = [&] {
			// The answer is passed back in as the next frame's text, as a caller would do it. The
			// text and the rectangle live outside the builder so that they last between frames.
			text = gui.InputText(label.c_str(), text.c_str(), TextFlags(c.flags));
			min = gui.GetItemRectMin();
			max = gui.GetItemRectMax();
		};
		// Must come before the pointer is moved, because this frame fills in the rectangle the
		// click is aimed at.
		InWindow(build);
		PushMotion(int(min.x + 20), int((min.y + max.y) / 2));
		InWindow(build);
		PushButton(true);
		InWindow(build);
		PushButton(false);
		InWindow(build);
		PushText(c.typed);
		// The typed text arrives with this frame's Show, after its body has run. The second frame
		// is the first whose answer can contain it.
		InWindow(build);
		InWindow(build);
		// Checked before Escape is sent, since Escape makes the library put back the text the
		// field had when editing began.
		EXPECT_STREQ(text.text(), c.result) << c.flags;
		// Leave the field.
		PushKey(SDL_SCANCODE_ESCAPE, true);
		InWindow(build);
		PushKey(SDL_SCANCODE_ESCAPE, false);
		InWindow(build);
	}
}

TEST_F(GuiWidgetGuards, PlotsScaleToTheirLimitsOrToTheirValues) {
	// Builds the engine's array from a list, which the plots take.
	const auto values = [](std::initializer_list<float> list) {
		array<float> made;
		made.resize(uint32_t(list.size()));
		uint32_t i = 0;
		for (float v : list)
			made[i++] = v;
		return made;
	};
	// The second list is the first one halved, so both have the same shape once each is scaled to
	// its own highest value.
	const array<float> high = values({0, 2, 1, 2}), unit = values({0, 1, 0.5f, 1});
	using Plot = std::function<void()>;
	const auto picture_of = [&](const Plot &plot) {
		InWindow([&] { plot(); });
		InWindow([&] { plot(); });
		return Capture();
	};
	// Compares every pixel with no tolerance, so two plots count as the same when they are drawn
	// identically.
	const auto same = [](const Picture &a, const Picture &b) {
		for (int y = 0; y < int(kHeight); ++y)
			for (int x = 0; x < int(kWidth); ++x)
				if (!Near(PixelAt(a, x, y), PixelAt(b, x, y), 0))
					return false;
		return true;
	};
	const Vector2 size(140, 60);
	for (bool lines : {true, false}) {
		const auto plot = [&](const array<float> &v, float low, float top) {
			// The limits are copied because they are parameters of a call that has ended by the
			// time the plot runs. The array is kept by reference, so it must outlive picture_of;
			// the temporary in the last check does, as it lives to the end of that whole
			// expression.
			return [&, lines, low, top] {
				if (lines)
					gui.PlotLines("##plot", v, low, top, nullptr, size);
				else
					gui.PlotHistogram("##plot", v, low, top, nullptr, size);
			};
		};
		// Uses the overload without limits, which takes its scale from the values. For 0, 2, 1, 2
		// that must look like limits of 0 and 2, and like the halved list between 0 and 1.
		const Picture scaled_to_values = picture_of([&] {
			if (lines)
				gui.PlotLines("##plot", high, nullptr, size);
			else
				gui.PlotHistogram("##plot", high, nullptr, size);
		});
		EXPECT_TRUE(same(scaled_to_values, picture_of(plot(unit, 0, 1)))) << lines;
		EXPECT_TRUE(same(scaled_to_values, picture_of(plot(high, 0, 2)))) << lines;
		// A top of 4 puts the peak at half height. The pictures must differ, which also shows that
		// the comparison can tell two plots apart.
		EXPECT_FALSE(same(scaled_to_values, picture_of(plot(high, 0, 4)))) << lines;
		// Between 0 and 1 the values 0, 2, 1, 2 are cut to 0, 1, 1, 1, so the two pictures must
		// match.
		EXPECT_TRUE(same(picture_of(plot(high, 0, 1)), picture_of(plot(values({0, 1, 1, 1}), 0, 1))))
		    << lines << ": values past the limits are clipped";
	}
}

TEST_F(GuiWidgetGuards, ShownTexturesAreHeldUntilTheirFrameIsDrawn) {
	shared_ptr<gpu::Texture> texture = MakeTexture(*renderer, 255, 0, 0);
	gpu::Texture *raw = texture.get();
	EXPECT_EQ(texture->get_refcount(), 1);
	// Built by hand and not through InWindow, because the count has to be read after Unlock and
	// before Show.
	gui.Lock();
	gui.SetNextWindowPos(0, 0);
	gui.Begin("Held", DearImGui::WindowFlags_NoTitleBar);
	gui.Image(raw, Vector2(32, 32));
	gui.Image(raw, Vector2(32, 32));
	gui.ImageButton(raw, Vector2(16, 16));
	// The button's corner is used again for the later frame, which places the same items in the
	// same order in the same window.
	const Vector2 at = gui.GetItemRectMin();
	gui.End();
	gui.Unlock();
	EXPECT_EQ(texture->get_refcount(), 2) << "one hold for the frame, however often it is shown";
	Show();
	EXPECT_EQ(texture->get_refcount(), 1) << "let go once drawn";

	// The caller lets go before the frame is drawn: the frame still draws it.
	const auto build = [&](gpu::Texture *shown) {
		gui.Lock();
		gui.SetNextWindowPos(0, 0);
		gui.Begin("Held", DearImGui::WindowFlags_NoTitleBar);
		gui.Image(shown, Vector2(32, 32));
		gui.Image(shown, Vector2(32, 32));
		gui.ImageButton(shown, Vector2(16, 16));
		gui.End();
		gui.Unlock();
	};
	build(raw);
	// The frame must be built first, since its hold is then the last one keeping the texture
	// alive. After Show that hold is gone too, and the raw pointer may not be used again.
	texture.reset();
	Show();
	const Picture picture = Capture();
	EXPECT_TRUE(Near(PixelAt(picture, int(at.x) + 8, int(at.y) + 8), Rgba{255, 0, 0, 255}, 0));

	// A close lets go of what the open frame showed.
	shared_ptr<gpu::Texture> closing = MakeTexture(*renderer, 0, 255, 0);
	build(closing.get());
	// One reference is the caller's and one the open frame's. Close must drop the second although
	// the frame was not shown.
	EXPECT_EQ(closing->get_refcount(), 2);
	renderer->Close();
	EXPECT_EQ(closing->get_refcount(), 1);
}

TEST_F(GuiWidgetGuards, OutsideAFrameEachWidgetAnswersWhatItWasGiven) {
	// Created while the renderer is still open; after the close it is only handed to widgets.
	shared_ptr<gpu::Texture> texture = MakeTexture(*renderer, 255, 0, 0);
	renderer->Close();
	vector<string> items;
	items.push_back(string("a"));
	float f = 0.25f;
	int i = 3;
	int current = 0;
	Vector2 v2(1, 2);
	const Color colour(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_FALSE(gui.Button("b"));
	EXPECT_FALSE(gui.SmallButton("b"));
	EXPECT_FALSE(gui.InvisibleButton("b", 5, 5));
	EXPECT_TRUE(SameBits(gui.ColorButton(colour), colour));
	EXPECT_TRUE(gui.Checkbox("c", true));
	EXPECT_FALSE(gui.Checkbox("c", false));
	EXPECT_FALSE(gui.RadioButton("r", true));
	EXPECT_EQ(gui.Combo("c", items, 5), 5);
	EXPECT_FALSE(gui.ListBox("l", items, &current));
	EXPECT_TRUE(SameBits(gui.ColorEdit("e", colour), colour));
	EXPECT_STREQ(gui.InputText("t", "kept").text(), "kept");
	// The length limit holds without a frame as well: 9000 bytes come back as the first 8191.
	EXPECT_EQ(std::string(gui.InputTextMultiline("t", std::string(9000, 'x').c_str()).text()), std::string(8191, 'x'));
	EXPECT_FALSE(gui.InputFloat("f", &f));
	EXPECT_FALSE(gui.InputInt("i", &i));
	EXPECT_FALSE(gui.InputVector2("v", &v2));
	EXPECT_FALSE(gui.SliderFloat("f", &f, 0, 1));
	EXPECT_FALSE(gui.SliderInt("i", &i, 0, 5));
	EXPECT_FALSE(gui.SliderAngle("a", &f));
	gui.PlotLines("p", array<float>());
	gui.ProgressBar(0.5f);
	gui.Image(texture.get(), Vector2(4, 4));
	EXPECT_FALSE(gui.ImageButton(texture.get(), Vector2(4, 4)));
	EXPECT_EQ(texture->get_refcount(), 1) << "nothing held without a frame";
	EXPECT_EQ(f, 0.25f);
	EXPECT_EQ(i, 3);
	EXPECT_EQ(current, 0);
	EXPECT_TRUE(Errors().empty());
}

TEST_F(GuiWidgetGuards, WidgetsFromAnotherThreadWaitForTheFrameSwitch) {
	// Atomic because both threads use them: the main thread sets the first and reads the second
	// while the other thread runs.
	std::atomic<bool> stop{false};
	std::atomic<int> built{0};
	std::thread other([&] {
		float f = 0;
		while (!stop.load()) {
			gui.Lock();
			gui.Begin("Other thread");
			gui.Button("b");
			gui.InputText("t", "text");
			gui.SliderFloat("s", &f, 0, 1);
			gui.End();
			gui.Unlock();
			// Without its own lock around the frame: each call takes it alone.
			gui.Button("loose");
			built.fetch_add(1);
		}
	});
	// Runs at least 30 frames and goes on until the other thread has finished three rounds, so the
	// two overlap even when that thread starts late.
	for (int frame = 0; frame < 30 || built.load() < 3; ++frame)
		InWindow([&] { gui.Button("main"); });
	stop.store(true);
	// Joined before the locals it captured by reference go out of scope, and before the errors are
	// read, so that its last round is included.
	other.join();
	EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace vx::test
