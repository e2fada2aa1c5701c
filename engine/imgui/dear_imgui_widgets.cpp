// The GUI object's widgets: each converts the engine's values, mends what the library would abort
// on, and makes one library call of the open frame.
#include "engine/imgui/dear_imgui.h"

#include "engine/imgui/gui_scopes.h"
#include "engine/imgui/gui_widget_arguments.h"

#include <imgui.h>

#include <cfloat>
#include <climits>
#include <cstring>

namespace vx {
namespace {

using gui::Call;
using gui::Label;

// One byte more than the capacity, so that a text of full length still ends in a zero.
constexpr uint32_t kTextBufferSize = DearImGui::kTextCapacity + 1;
// Asks the library to scale a plot to its values.
constexpr float kScaleToValues = FLT_MAX;

// These overloads copy field by field, so the engine's types need not share the library's memory
// layout.
ImVec2 ToLibrary(const Vector2 &v) { return ImVec2(v.x, v.y); }
ImVec4 ToLibrary(const Color &c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Counts past the library's int are cut: the library never shows that many anyway.
int LibraryCount(uint32_t count) { return count > uint32_t(INT_MAX) ? INT_MAX : int(count); }

// Fills the buffer with at most its capacity of the text, zeros after it, and answers the text
// the edit left in it.
template <class Edit> string EditText(const char *text, Edit edit) {
	// Left unfilled here: the copy and the zeroing below together write each byte of it once.
	char buffer[kTextBufferSize];
	// A null text counts as empty, and the scan stops at the capacity, so a longer text is cut
	// there and need not end within it.
	const size_t length = text ? strnlen(text, DearImGui::kTextCapacity) : 0;
	// Skipped for an empty text, as memcpy must not be given a null source even for zero bytes.
	if (length)
		std::memcpy(buffer, text, length);
	// The length is at most the capacity, so at least one zero is written; a text of exactly that
	// length gets one.
	std::memset(buffer + length, 0, kTextBufferSize - length);
	// Runs whether or not a frame is open; the callers' edits test for the frame themselves and
	// leave the buffer alone outside one.
	edit(buffer);
	return string(buffer);
}

// The library's plot of an array of values.
using LibraryPlot = void (*)(const char *, const float *, int, int, const char *, float, float, ImVec2, int);

// The shared body of the four plot methods. Values are read from offset 0 with a stride of one
// float, so the array must be tightly packed. Outside a frame nothing is drawn.
void PlotValues(LibraryPlot plot, const char *label, const array<float> &values, float scale_min, float scale_max,
                const char *overlay, Vector2 graph_size) {
	// A named object, so that it lives to the end of the function and covers the library call too;
	// a temporary would be gone after its own statement.
	const Call call;
	if (call.InFrame())
		plot(Label(label), values.data(), LibraryCount(values.size()), 0, overlay, scale_min, scale_max,
		     ImVec2(gui::PlotSize(graph_size.x), gui::PlotSize(graph_size.y)), int(sizeof(float)));
}

// A slider of one to four floats, the library's call given.
using LibraryFloatSlider = bool (*)(const char *, float *, float, float, const char *, ImGuiSliderFlags);

// The tests run left to right, so outside a frame or with null components the library is not
// called and the answer is false. The library edits as many floats as the given slider handles,
// starting at the pointer, so the slider passed must match the size of the caller's vector.
bool SliderFloats(LibraryFloatSlider slider, const char *label, float *components, float v_min, float v_max,
                  const char *format, float power) {
	const Call call;
	return call.InFrame() && components &&
	       slider(Label(label), components, gui::SliderLimit(v_min), gui::SliderLimit(v_max),
	              gui::FloatSliderFormat(format), gui::LibrarySliderFlags(power));
}

// A field of two to four floats.
using LibraryFloatFields = bool (*)(const char *, float *, const char *, ImGuiInputTextFlags);

// Follows the same rule as the sliders: false without a frame or a target, otherwise whether the
// library reports an edit. The pointer must lead to as many consecutive floats as the given
// function edits.
bool InputFloats(LibraryFloatFields fields, const char *label, float *components, int decimal_precision,
                 uint32_t flags) {
	const Call call;
	return call.InFrame() && components &&
	       fields(Label(label), components, gui::PrecisionFormat(decimal_precision), gui::LibraryTextFlags(flags));
}

// The texture stays alive until the frame naming it has been drawn.
void KeepUntilDrawn(gpu::Texture *texture) {
	// The list belongs to the current frame, so this is called only after the caller has found a
	// frame open.
	std::vector<shared_ptr<gpu::Texture>> &shown = gui::GetFrame().shown_textures;
	// Only the last entry is compared, which keeps a run of one texture to a single entry without
	// a search. Textures A, A, B, A leave A, B, A; the repeated entry merely holds A once more.
	if (shown.empty() || shown.back().get() != texture)
		shown.emplace_back(texture);
}

} // namespace

// True in the frame the button is pressed. A width or height of 0 lets the library fit that side
// to the label.
bool DearImGui::Button(const char *label, float width, float height) {
	const Call call;
	return call.InFrame() && ImGui::Button(Label(label), ImVec2(width, height));
}

bool DearImGui::SmallButton(const char *label) {
	const Call call;
	return call.InFrame() && ImGui::SmallButton(Label(label));
}

bool DearImGui::InvisibleButton(const char *id, float width, float height) {
	const Call call;
	if (!call.InFrame())
		return false;
	// The library refuses a zero size; such a button only takes its room.
	if (width == 0 || height == 0) {
		// Still advances the layout, so the items after it stand where they would after a real
		// button.
		ImGui::Dummy(ImVec2(width, height));
		return false;
	}
	return ImGui::InvisibleButton(Label(id), ImVec2(width, height));
}

// Hands the colour back as it came, inside a frame or not; a click on the button is not reported.
Color DearImGui::ColorButton(Color color, bool small_height, bool outline_border) {
	const Call call;
	if (!call.InFrame())
		return color;
	const ImGuiStyle &style = ImGui::GetStyle();
	const float frame_height = ImGui::GetFrameHeight();
	// A full frame is the font size plus the vertical padding twice; the small form counts it
	// once. With a font size of 13 and a padding of 3 that gives 16 instead of 19. The width stays
	// the full frame height in both forms.
	const ImVec2 size(frame_height, small_height ? ImGui::GetFontSize() + style.FramePadding.y : frame_height);
	// Every colour button shares this one id, as they always did.
	ImGui::ColorButton("##colorbutton", ToLibrary(color), outline_border ? 0 : ImGuiColorEditFlags_NoBorder, size);
	return color;
}

// Answers the state after this frame, not whether it changed: the library flips the local copy,
// and the caller has to store the result. Outside a frame the value comes back as given.
bool DearImGui::Checkbox(const char *label, bool value) {
	const Call call;
	if (call.InFrame())
		ImGui::Checkbox(Label(label), &value);
	return value;
}

// Unlike the checkbox, this answers whether the button was pressed; choosing the new active entry
// is left to the caller.
bool DearImGui::RadioButton(const char *label, bool active) {
	const Call call;
	return call.InFrame() && ImGui::RadioButton(Label(label), active);
}

// Has the shape of the library's item callback: ListBox hands it over, and Combo calls it
// directly. On false the text pointer is left untouched, so a caller that needs a fallback sets it
// beforehand.
bool DearImGui::StringItemGetter(void *items, int index, const char **text) {
	const vector<string> &list = *static_cast<const vector<string> *>(items);
	// The cast turns a negative index into a huge one, so a single comparison refuses both ends:
	// -1 becomes 4294967295.
	if (uint32_t(index) >= list.size())
		return false;
	// An empty string owns no block; the library is given "" for it.
	*text = list[uint32_t(index)].text();
	return true;
}

// The library's combo with a clipper over the open list: a frame asks the list only for the rows
// the pop-up shows, whatever the list's length.
int DearImGui::Combo(const char *label, const vector<string> &items, int current) {
	// Answers the chosen index, or the given one when nothing is picked, the list is closed or no
	// frame is open.
	const Call call;
	if (!call.InFrame())
		return current;
	// The getter takes a plain void pointer; it casts back to const, so the list is not written
	// to.
	void *list = const_cast<vector<string> *>(&items);
	const char *preview = nullptr;
	// An index outside the list, such as -1 for no choice, leaves the preview null; that null also
	// tells the code below that there is no current row to force.
	StringItemGetter(list, current, &preview);
	if (!ImGui::BeginCombo(Label(label), preview, ImGuiComboFlags_None))
		return current;
	ImGuiListClipper clipper;
	clipper.Begin(LibraryCount(items.size()));
	// The current row is always made, so that the opening pop-up can scroll to it.
	if (preview)
		clipper.ForceDisplayRangeByIndices(current, current + 1);
	// Each step yields another range of rows to make, and the forced current row may come as a
	// range of its own, so the inner loop must not assume that the ranges join up.
	while (clipper.Step())
		for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
			const char *text = "";
			StringItemGetter(list, i, &text);
			const bool selected = i == current;
			// The row number goes into the id, so that rows with equal text remain separate items.
			ImGui::PushID(i);
			if (ImGui::Selectable(text, selected))
				current = i;
			// Puts the initial focus of the opening pop-up on the current row; it applies to the
			// item just made, so it has to follow the Selectable.
			if (selected)
				ImGui::SetItemDefaultFocus();
			ImGui::PopID();
		}
	// Reached only when BeginCombo answered true, the one case in which the library expects the
	// matching end.
	ImGui::EndCombo();
	return current;
}

// True when the selection changed, with the new index written through the pointer. The height of
// -1 leaves the number of visible rows to the library.
bool DearImGui::ListBox(const char *label, const vector<string> &items, int *current) {
	const Call call;
	if (!call.InFrame() || !current)
		return false;
	return ImGui::ListBox(Label(label), current, StringItemGetter, const_cast<vector<string> *>(&items),
	                      LibraryCount(items.size()), -1);
}

Color DearImGui::ColorEdit(const char *label, Color color, bool show_alpha) {
	const Call call;
	if (call.InFrame()) {
		// The library edits four consecutive floats, so the colour travels through an array and
		// back. With the alpha hidden, the fourth one returns as it went in.
		float rgba[4] = {color.r, color.g, color.b, color.a};
		ImGui::ColorEdit4(Label(label), rgba, show_alpha ? 0 : ImGuiColorEditFlags_NoAlpha);
		color = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
	}
	return color;
}

// Answers the text as it stands after this frame, edited or not, so the caller stores it and
// passes it in again next time. Outside a frame the same text returns, still cut to the capacity.
string DearImGui::InputText(const char *label, const char *text, InputTextFlags flags) {
	const Call call;
	return EditText(text, [&](char *buffer) {
		if (call.InFrame())
			ImGui::InputText(Label(label), buffer, kTextBufferSize, gui::LibraryTextFlags(flags));
	});
}

string DearImGui::InputTextMultiline(const char *label, const char *text, float width, float height,
                                     InputTextFlags flags) {
	const Call call;
	return EditText(text, [&](char *buffer) {
		if (call.InFrame())
			ImGui::InputTextMultiline(Label(label), buffer, kTextBufferSize, ImVec2(width, height),
			                          gui::LibraryTextFlags(flags));
	});
}

// A step of 0 shows the field without its plus and minus buttons.
bool DearImGui::InputFloat(const char *label, float *value, float step, float step_fast, int decimal_precision,
                           InputTextFlags flags) {
	const Call call;
	return call.InFrame() && value &&
	       ImGui::InputFloat(Label(label), value, step, step_fast, gui::PrecisionFormat(decimal_precision),
	                         gui::LibraryTextFlags(flags));
}

bool DearImGui::InputInt(const char *label, int *value, int step, int step_fast, InputTextFlags flags) {
	const Call call;
	return call.InFrame() && value &&
	       ImGui::InputInt(Label(label), value, step, step_fast, gui::LibraryTextFlags(flags));
}

// The null test comes before the member address is taken, and InputFloats then refuses the null.
// The library writes on from x, so x and y must lie next to each other in memory.
bool DearImGui::InputVector2(const char *label, Vector2 *value, int decimal_precision, InputTextFlags flags) {
	return InputFloats(ImGui::InputFloat2, label, value ? &value->x : nullptr, decimal_precision, flags);
}

bool DearImGui::InputVector3(const char *label, Vector3 *value, int decimal_precision, InputTextFlags flags) {
	return InputFloats(ImGui::InputFloat3, label, value ? &value->x : nullptr, decimal_precision, flags);
}

bool DearImGui::InputVector4(const char *label, Vector4 *value, int decimal_precision, InputTextFlags flags) {
	return InputFloats(ImGui::InputFloat4, label, value ? &value->x : nullptr, decimal_precision, flags);
}

// Whole numbers have no precision to format, so this goes to the library directly instead of
// through InputFloats.
bool DearImGui::InputiVector2(const char *label, iVector2 *value, InputTextFlags flags) {
	const Call call;
	return call.InFrame() && value && ImGui::InputInt2(Label(label), &value->x, gui::LibraryTextFlags(flags));
}

bool DearImGui::SliderFloat(const char *label, float *value, float v_min, float v_max, const char *format,
                            float power) {
	return SliderFloats(ImGui::SliderFloat, label, value, v_min, v_max, format, power);
}

bool DearImGui::SliderVector2(const char *label, Vector2 *value, float v_min, float v_max, const char *format,
                              float power) {
	return SliderFloats(ImGui::SliderFloat2, label, value ? &value->x : nullptr, v_min, v_max, format, power);
}

bool DearImGui::SliderVector3(const char *label, Vector3 *value, float v_min, float v_max, const char *format,
                              float power) {
	return SliderFloats(ImGui::SliderFloat3, label, value ? &value->x : nullptr, v_min, v_max, format, power);
}

bool DearImGui::SliderVector4(const char *label, Vector4 *value, float v_min, float v_max, const char *format,
                              float power) {
	return SliderFloats(ImGui::SliderFloat4, label, value ? &value->x : nullptr, v_min, v_max, format, power);
}

// The value is in radians, the limits and the display in degrees; the library converts both ways,
// so a value of pi/2 shows as 90 deg.
bool DearImGui::SliderAngle(const char *label, float *radians, float degrees_min, float degrees_max) {
	const Call call;
	return call.InFrame() && radians &&
	       ImGui::SliderAngle(Label(label), radians, gui::SliderLimit(degrees_min), gui::SliderLimit(degrees_max),
	                          "%.0f deg", 0);
}

bool DearImGui::SliderInt(const char *label, int *value, int v_min, int v_max, const char *format) {
	const Call call;
	return call.InFrame() && value &&
	       ImGui::SliderInt(Label(label), value, gui::SliderLimit(v_min), gui::SliderLimit(v_max),
	                        gui::IntSliderFormat(format), 0);
}

// The library edits two ints from x on, both under the same limits.
bool DearImGui::SlideriVector2(const char *label, iVector2 *value, int v_min, int v_max, const char *format) {
	const Call call;
	return call.InFrame() && value &&
	       ImGui::SliderInt2(Label(label), &value->x, gui::SliderLimit(v_min), gui::SliderLimit(v_max),
	                         gui::IntSliderFormat(format), 0);
}

void DearImGui::PlotLines(const char *label, const array<float> &values, float scale_min, float scale_max,
                          const char *overlay, Vector2 graph_size) {
	PlotValues(ImGui::PlotLines, label, values, scale_min, scale_max, overlay, graph_size);
}

// Without a given range, both ends carry the marker that makes the library take the smallest and
// largest value instead.
void DearImGui::PlotLines(const char *label, const array<float> &values, const char *overlay, Vector2 graph_size) {
	PlotValues(ImGui::PlotLines, label, values, kScaleToValues, kScaleToValues, overlay, graph_size);
}

void DearImGui::PlotHistogram(const char *label, const array<float> &values, float scale_min, float scale_max,
                              const char *overlay, Vector2 graph_size) {
	PlotValues(ImGui::PlotHistogram, label, values, scale_min, scale_max, overlay, graph_size);
}

void DearImGui::PlotHistogram(const char *label, const array<float> &values, const char *overlay, Vector2 graph_size) {
	PlotValues(ImGui::PlotHistogram, label, values, kScaleToValues, kScaleToValues, overlay, graph_size);
}

// A null overlay makes the library write the percentage itself. Only a width of exactly -1 is
// replaced; others pass through.
void DearImGui::ProgressBar(float fraction, float width, float height, const char *overlay) {
	const Call call;
	// -1 meant the whole available width; to the library now it is one pixel short of it.
	if (call.InFrame())
		ImGui::ProgressBar(fraction, ImVec2(width == -1 ? -FLT_MIN : width, height), overlay);
}

// A null texture draws nothing and takes no room in the layout.
void DearImGui::Image(gpu::Texture *texture, Vector2 size, Vector2 uv0, Vector2 uv1, Color tint, Color border) {
	const Call call;
	if (!call.InFrame() || !texture)
		return;
	// The library only notes the texture in its draw list and the drawing comes later, so the
	// reference has to be held beyond this call.
	KeepUntilDrawn(texture);
	ImGui::Image(texture, ToLibrary(size), ToLibrary(uv0), ToLibrary(uv1), ToLibrary(tint), ToLibrary(border));
}

bool DearImGui::ImageButton(gpu::Texture *texture, Vector2 size, Vector2 uv0, Vector2 uv1, int frame_padding,
                            Color background, Color tint) {
	const Call call;
	if (!call.InFrame() || !texture)
		return false;
	KeepUntilDrawn(texture);
	// A negative padding takes the style's frame padding, and 0 gives none.
	return ImGui::ImageButton(texture, ToLibrary(size), ToLibrary(uv0), ToLibrary(uv1), frame_padding,
	                          ToLibrary(background), ToLibrary(tint));
}

} // namespace vx
