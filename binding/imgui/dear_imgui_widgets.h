/*
 * Adapts the GUI object's widget calls to Lua, where a number cannot be edited through a pointer.
 * A script's call reaches a Method entry, which either goes straight to a DearImGui member or
 * through a small function in gui_widgets. Such a function takes the value as its own copy, lets
 * the widget write to that copy, and returns the answer together with the copy. The script has to
 * store the returned value and pass it in again on the next frame, since nothing is kept here
 * between calls. Defaults fill the trailing arguments that a call leaves out.
 */
#pragma once

// The GUI object's widgets, in three groups of the class's method table (the buttons, the widgets
// from Checkbox to ImageButton, and ListBox), listed in binding/imgui/dear_imgui.cpp in the
// table's order. Every form is chosen by the number of arguments alone, but for the plots' five:
// two numbers in fourth and fifth place are the scale limits, anything else an overlay and a size.
//
// Values a widget edits come back as further results after its answer: numbers as numbers, vectors
// as new vectors (the script's own is never changed); an iVector2 is the script's own object,
// edited in place. Colours are a Color or a table of three or four numbers; item and value lists
// are tables, read into temporaries that live for the call.

#include "binding/imgui/imgui_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding::gui_widgets {

using GuiColor = ColorArgOf<"vx::Color">;
using Flags = DearImGui::InputTextFlags;
using gui::Edited;
using gui::EditedNumber;
using gui::EditedVector;

// The constants from here to kOne exist to be named in Defaults lists. A string literal cannot be
// a template argument, but a named array can, and this typed null stays a const char pointer where
// a bare nullptr would have a type of its own.
inline constexpr const char *kNoText = nullptr;
inline constexpr char kFloatFormat[] = "%.3f";
// A floating-point conversion like kFloatFormat, although the defaults that use it belong to the
// int sliders: it prints 7.0 as 7, where kFloatFormat would print 7.000.
inline constexpr char kIntFormat[] = "%.0f";
// The outer braces build the argument wrapper and the inner ones the colour in it. Image takes
// white then black as its last two defaults, ImageButton black then white, because tint comes
// before border in one and after background in the other.
inline constexpr GuiColor kWhite{{1, 1, 1, 1}};
inline constexpr GuiColor kBlack{{0, 0, 0, 1}};
inline constexpr Vector2 kZero{0, 0};
inline constexpr Vector2 kOne{1, 1};

// The result is a colour alone, with no flag in front of it. With both options left out, the call
// runs with small_height false and outline_border true.
inline Color ColorButton(DearImGui &gui, GuiColor color, bool small_height, bool outline_border) {
	return gui.ColorButton(color, small_height, outline_border);
}

// Unlike the number and vector editors, this gives back just the colour, so a script that wants to
// know about a change compares it with the colour it passed in.
inline Color ColorEdit(DearImGui &gui, const char *label, GuiColor color, bool show_alpha) {
	return gui.ColorEdit(label, color, show_alpha);
}

// The widget call comes first because it writes to value.value, which the return then reads. A
// script that passes 1.5 and gets no edit receives false and 1.5, so it can assign the second
// result without testing the first.
inline Edited<float> InputFloat(DearImGui &gui,
                                const char *label,
                                EditedNumber<float> value,
                                float step,
                                float step_fast,
                                int decimal_precision,
                                Flags flags) {
	const bool changed = gui.InputFloat(label, &value.value, step, step_fast, decimal_precision, flags);
	return {changed, value.value};
}

// One body serves Vector2, Vector3 and Vector4. The member to call is a template argument whose
// signature contains V, so pairing Vector3 with the member for Vector2 does not compile.
template <class V, bool (DearImGui::*Field)(const char *, V *, int, Flags)>
Edited<V> InputVector(DearImGui &gui, const char *label, EditedVector<V> value, int decimal_precision, Flags flags) {
	const bool changed = (gui.*Field)(label, &value.value, decimal_precision, flags);
	return {changed, value.value};
}

// The default steps are 1 and 100, where InputFloat has 0 for both.
inline Edited<int>
InputInt(DearImGui &gui, const char *label, EditedNumber<int> value, int step, int step_fast, Flags flags) {
	const bool changed = gui.InputInt(label, &value.value, step, step_fast, flags);
	return {changed, value.value};
}

// The address of the script's object goes to the widget, so the edit is already in place on return
// and the flag is the only result. In the table, Spell<2> means value, counted without the GUI
// object; the plots' IsNumber(4) does count it, as their lower limit is the third argument after
// the object.
inline bool InputiVector2(DearImGui &gui, const char *label, iVector2 &value, Flags flags) {
	return gui.InputiVector2(label, &value, flags);
}

inline Edited<float> SliderFloat(DearImGui &gui,
                                 const char *label,
                                 EditedNumber<float> value,
                                 float v_min,
                                 float v_max,
                                 const char *format,
                                 float power) {
	const bool changed = gui.SliderFloat(label, &value.value, v_min, v_max, format, power);
	return {changed, value.value};
}

// As with InputVector, V and the member must agree. One pair of limits and one power serve all
// components of the vector.
template <class V, bool (DearImGui::*Slider)(const char *, V *, float, float, const char *, float)>
Edited<V> SliderVector(DearImGui &gui,
                       const char *label,
                       EditedVector<V> value,
                       float v_min,
                       float v_max,
                       const char *format,
                       float power) {
	const bool changed = (gui.*Slider)(label, &value.value, v_min, v_max, format, power);
	return {changed, value.value};
}

// The value is in radians on the way in and out, but the limits are in degrees. A quarter turn is
// therefore about 1.571 as the value and 90 as a limit, and the default range of -360 to 360
// covers one full turn either way.
inline Edited<float>
SliderAngle(DearImGui &gui, const char *label, EditedNumber<float> radians, float degrees_min, float degrees_max) {
	const bool changed = gui.SliderAngle(label, &radians.value, degrees_min, degrees_max);
	return {changed, radians.value};
}

inline Edited<int>
SliderInt(DearImGui &gui, const char *label, EditedNumber<int> value, int v_min, int v_max, const char *format) {
	const bool changed = gui.SliderInt(label, &value.value, v_min, v_max, format);
	return {changed, value.value};
}

// Both components share the limits, and as in InputiVector2 the script's object itself changes.
inline bool
SlideriVector2(DearImGui &gui, const char *label, iVector2 &value, int v_min, int v_max, const char *format) {
	return gui.SlideriVector2(label, &value, v_min, v_max, format);
}

// The default uv0 of (0, 0) and uv1 of (1, 1) show the whole texture; size has no default, so a
// script must give it.
inline void
Image(DearImGui &gui, gpu::Texture *texture, Vector2 size, Vector2 uv0, Vector2 uv1, GuiColor tint, GuiColor border) {
	gui.Image(texture, size, uv0, uv1, tint, border);
}

inline bool ImageButton(DearImGui &gui,
                        gpu::Texture *texture,
                        Vector2 size,
                        Vector2 uv0,
                        Vector2 uv1,
                        int frame_padding,
                        GuiColor background,
                        GuiColor tint) {
	return gui.ImageButton(texture, size, uv0, uv1, frame_padding, background, tint);
}

// The index goes to the widget and back without being shifted here, so no allowance is made for
// Lua tables counting from 1. ListBox has a family of its own because the tree methods come
// between it and the other widgets in the class's table.
inline Edited<int> ListBox(DearImGui &gui, const char *label, const vector<string> &items, EditedNumber<int> current) {
	const bool changed = gui.ListBox(label, items, &current.value);
	return {changed, current.value};
}

// The plots with scale limits, and those sized to their values.
using ScaledPlot = void (DearImGui::*)(const char *, const array<float> &, float, float, const char *, Vector2);
using FittedPlot = void (DearImGui::*)(const char *, const array<float> &, const char *, Vector2);

} // namespace vx::binding::gui_widgets

namespace vx::binding {

namespace gui_widgets {
// Both plots alike: the scaled forms (taken with five arguments when the fourth and fifth are
// numbers), then the fitted ones.
template <FixedString Name, ScaledPlot Scaled, FittedPlot Fitted>
using Plot = Overloads<Name,
                       Form<Scaled, Defaults<kNoText, kZero>, Spell<6, "vx::Vector2">, When<IsNumber(4), IsNumber(5)>>,
                       Form<Fitted, Defaults<kNoText, kZero>, Spell<4, "vx::Vector2">>>;
} // namespace gui_widgets

using GuiButtons = Family<Method<"Button", &DearImGui::Button, Defaults<0.f, 0.f>>,
                          Method<"SmallButton", &DearImGui::SmallButton>,
                          Method<"InvisibleButton", &DearImGui::InvisibleButton, Defaults<0.f, 0.f>>>;

using GuiWidgets = Family<
    Method<"Checkbox", &DearImGui::Checkbox>,
    Method<"RadioButton", &DearImGui::RadioButton>,
    Method<"Combo", &DearImGui::Combo>,
    Method<"ColorButton", &gui_widgets::ColorButton, Defaults<false, true>>,
    Method<"ColorEdit", &gui_widgets::ColorEdit, Defaults<true>>,
    gui_widgets::Plot<"PlotLines",
                      Pick<void(const char *, const array<float> &, float, float, const char *, Vector2)>(
                          &DearImGui::PlotLines),
                      Pick<void(const char *, const array<float> &, const char *, Vector2)>(&DearImGui::PlotLines)>,
    gui_widgets::Plot<"PlotHistogram",
                      Pick<void(const char *, const array<float> &, float, float, const char *, Vector2)>(
                          &DearImGui::PlotHistogram),
                      Pick<void(const char *, const array<float> &, const char *, Vector2)>(&DearImGui::PlotHistogram)>,
    Method<"ProgressBar", &DearImGui::ProgressBar, Defaults<-1.f, 0.f, gui_widgets::kNoText>>,
    Method<"InputText", &DearImGui::InputText, Defaults<DearImGui::TextFlags_Default>>,
    Method<"InputTextMultiline", &DearImGui::InputTextMultiline, Defaults<0.f, 0.f, DearImGui::TextFlags_Default>>,
    Method<"InputFloat", &gui_widgets::InputFloat, Defaults<0.f, 0.f, -1, DearImGui::TextFlags_Default>>,
    Method<"InputVector2",
           &gui_widgets::InputVector<Vector2, &DearImGui::InputVector2>,
           Defaults<-1, DearImGui::TextFlags_Default>>,
    Method<"InputVector3",
           &gui_widgets::InputVector<Vector3, &DearImGui::InputVector3>,
           Defaults<-1, DearImGui::TextFlags_Default>>,
    Method<"InputVector4",
           &gui_widgets::InputVector<Vector4, &DearImGui::InputVector4>,
           Defaults<-1, DearImGui::TextFlags_Default>>,
    Method<"InputInt", &gui_widgets::InputInt, Defaults<1, 100, DearImGui::TextFlags_Default>>,
    Method<"InputiVector2",
           &gui_widgets::InputiVector2,
           Spell<2, "vx::iVector2 *">,
           Defaults<DearImGui::TextFlags_Default>>,
    Method<"SliderFloat", &gui_widgets::SliderFloat, Defaults<gui_widgets::kFloatFormat, 1.f>>,
    Method<"SliderVector2",
           &gui_widgets::SliderVector<Vector2, &DearImGui::SliderVector2>,
           Defaults<gui_widgets::kFloatFormat, 1.f>>,
    Method<"SliderVector3",
           &gui_widgets::SliderVector<Vector3, &DearImGui::SliderVector3>,
           Defaults<gui_widgets::kFloatFormat, 1.f>>,
    Method<"SliderVector4",
           &gui_widgets::SliderVector<Vector4, &DearImGui::SliderVector4>,
           Defaults<gui_widgets::kFloatFormat, 1.f>>,
    Method<"SliderAngle", &gui_widgets::SliderAngle, Defaults<-360.f, 360.f>>,
    Method<"SliderInt", &gui_widgets::SliderInt, Defaults<gui_widgets::kIntFormat>>,
    Method<"SlideriVector2",
           &gui_widgets::SlideriVector2,
           Spell<2, "vx::iVector2 *">,
           Defaults<gui_widgets::kIntFormat>>,
    Method<"Image",
           &gui_widgets::Image,
           Spell<2, "vx::Vector2">,
           Spell<3, "vx::Vector2">,
           Spell<4, "vx::Vector2">,
           Defaults<gui_widgets::kZero, gui_widgets::kOne, gui_widgets::kWhite, gui_widgets::kBlack>>,
    Method<"ImageButton",
           &gui_widgets::ImageButton,
           Spell<2, "vx::Vector2">,
           Spell<3, "vx::Vector2">,
           Spell<4, "vx::Vector2">,
           Defaults<gui_widgets::kZero, gui_widgets::kOne, -1, gui_widgets::kBlack, gui_widgets::kWhite>>>;

using GuiListBox = Family<Method<"ListBox", &gui_widgets::ListBox>>;

} // namespace vx::binding
