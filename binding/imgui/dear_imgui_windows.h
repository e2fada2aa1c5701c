/*
 * Describes the non-widget GUI methods as types, so the lists are settled at compile time and hold
 * no state. Nearly every entry hands a DearImGui member straight to Method; TextColored alone goes
 * through a function here, and Pick selects each TreeNode overload by its signature. A script's
 * calls act on the one GUI object in the order they are made. Nothing in these lists ties an
 * opening call to its closing one, so Begin and End, BeginGroup and EndGroup, TreePush and
 * TreePop, or Lock and Unlock are for the script to pair.
 */
#pragma once

// The GUI object's members other than the widgets: settings, windows, layout, text, trees, menus,
// popups, tooltips and the item and window queries. Each family is one group of the class's
// method table, listed in binding/imgui/dear_imgui.cpp in the table's order. Overloaded members
// choose their form by the number of arguments alone.

#include "binding/imgui/imgui_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding::gui_windows {

// MenuItem's defaults use this as the text a script may leave out: a call that omits the last
// three arguments runs with a null text, false and true. The constant is needed for its type,
// since a bare nullptr in the Defaults list would be a nullptr_t and not a const char pointer. The
// widgets header has a constant of the same name and value; dear_imgui.cpp includes both headers,
// so each stays in its own namespace, and moving both up into vx::binding would define the name
// twice.
inline constexpr const char *kNoText = nullptr;

// This wrapper exists for the type of its colour parameter, which lets a script give a table of
// numbers as well as a Color. Method accepts a free function whose first parameter is the GUI
// object and offers it to scripts like a member, so they call it on the object as they call Text.
// The colour comes after the text, the reverse of Dear ImGui's own TextColored, and neither has a
// default, so a script must pass both. It is inline because a function defined in a header would
// otherwise be defined again in each file that includes it.
inline void TextColored(DearImGui &gui, const char *text, ColorArgOf<"vx::Color"> color) {
	// The wrapped colour is passed as it is and converts to what the member takes, so no copy into
	// a separate Color is written out. The function returns nothing, which leaves a script no
	// value to store, unlike the editing widgets.
	gui.TextColored(text, color);
}

} // namespace vx::binding::gui_windows

namespace vx::binding {

using GuiSettings = Family<Method<"SetIniFilename", &DearImGui::SetIniFilename>,
                           Method<"GetFontGlobalScale", &DearImGui::GetFontGlobalScale>,
                           Method<"SetFontGlobalScale", &DearImGui::SetFontGlobalScale>,
                           Method<"GetFontAllowUserScaling", &DearImGui::GetFontAllowUserScaling>,
                           Method<"SetFontAllowUserScaling", &DearImGui::SetFontAllowUserScaling>>;

using GuiWindows = Family<
    Method<"Begin", &DearImGui::Begin, Defaults<DearImGui::WindowFlags_Default>>,
    Method<"End", &DearImGui::End>,
    Method<"BeginChild", &DearImGui::BeginChild, Defaults<0.f, 0.f, false>>,
    Method<"EndChild", &DearImGui::EndChild>,
    Method<"GetContentRegionMax", &DearImGui::GetContentRegionMax>,
    Method<"GetContentRegionAvail", &DearImGui::GetContentRegionAvail>,
    Method<"GetContentRegionAvailWidth", &DearImGui::GetContentRegionAvailWidth>,
    Method<"GetWindowContentRegionMin", &DearImGui::GetWindowContentRegionMin>,
    Method<"GetWindowContentRegionMax", &DearImGui::GetWindowContentRegionMax>,
    Method<"GetWindowContentRegionWidth", &DearImGui::GetWindowContentRegionWidth>,
    Method<"SetWindowFontScale", &DearImGui::SetWindowFontScale>,
    Method<"SetNextWindowPos", &DearImGui::SetNextWindowPos, Defaults<DearImGui::ImGuiSetCond_Always>>,
    Method<"SetNextWindowPosCenter", &DearImGui::SetNextWindowPosCenter, Defaults<DearImGui::ImGuiSetCond_Always>>,
    Method<"SetNextWindowSize", &DearImGui::SetNextWindowSize, Defaults<DearImGui::ImGuiSetCond_Always>>,
    Method<"SetNextWindowCollapsed", &DearImGui::SetNextWindowCollapsed, Defaults<DearImGui::ImGuiSetCond_Always>>>;

using GuiLayout = Family<Method<"BeginGroup", &DearImGui::BeginGroup>,
                         Method<"EndGroup", &DearImGui::EndGroup>,
                         Method<"Separator", &DearImGui::Separator>,
                         Method<"SameLine", &DearImGui::SameLine, Defaults<0.f, -1.f>>,
                         Method<"Spacing", &DearImGui::Spacing>,
                         Method<"Dummy", &DearImGui::Dummy>,
                         Method<"Indent", &DearImGui::Indent>,
                         Method<"Unindent", &DearImGui::Unindent>,
                         Method<"Text", &DearImGui::Text>,
                         Method<"TextColored", &gui_windows::TextColored>,
                         Method<"TextDisabled", &DearImGui::TextDisabled>,
                         Method<"TextWrapped", &DearImGui::TextWrapped>,
                         Method<"LabelText", &DearImGui::LabelText>,
                         Method<"Bullet", &DearImGui::Bullet>,
                         Method<"BulletText", &DearImGui::BulletText>>;

using GuiHeader = Family<Method<"CollapsingHeader", &DearImGui::CollapsingHeader, Defaults<false>>>;

using GuiTrees = Family<Overloads<"TreeNode",
                                  Form<Pick<bool(const char *)>(&DearImGui::TreeNode)>,
                                  Form<Pick<bool(const char *, const char *)>(&DearImGui::TreeNode)>>,
                        Method<"TreeNodeEx", &DearImGui::TreeNodeEx>,
                        Method<"TreePush", &DearImGui::TreePush>,
                        Method<"TreePop", &DearImGui::TreePop>,
                        Method<"SetNextTreeNodeOpen", &DearImGui::SetNextTreeNodeOpen>,
                        Method<"Selectable", &DearImGui::Selectable, Defaults<false>>>;

using GuiMenus = Family<Method<"SetTooltip", &DearImGui::SetTooltip>,
                        Method<"BeginTooltip", &DearImGui::BeginTooltip>,
                        Method<"EndTooltip", &DearImGui::EndTooltip>,
                        Method<"BeginMainMenuBar", &DearImGui::BeginMainMenuBar>,
                        Method<"EndMainMenuBar", &DearImGui::EndMainMenuBar>,
                        Method<"BeginMenuBar", &DearImGui::BeginMenuBar>,
                        Method<"EndMenuBar", &DearImGui::EndMenuBar>,
                        Method<"BeginMenu", &DearImGui::BeginMenu, Defaults<true>>,
                        Method<"EndMenu", &DearImGui::EndMenu>,
                        Method<"MenuItem", &DearImGui::MenuItem, Defaults<gui_windows::kNoText, false, true>>,
                        Method<"OpenPopup", &DearImGui::OpenPopup>,
                        Method<"BeginPopup", &DearImGui::BeginPopup>,
                        Method<"EndPopup", &DearImGui::EndPopup>,
                        Method<"CloseCurrentPopup", &DearImGui::CloseCurrentPopup>>;

using GuiQueries = Family<Method<"IsItemHovered", &DearImGui::IsItemHovered>,
                          Method<"IsItemHoveredRect", &DearImGui::IsItemHoveredRect>,
                          Method<"IsItemActive", &DearImGui::IsItemActive>,
                          Method<"IsItemClicked", &DearImGui::IsItemClicked, Defaults<0>>,
                          Method<"IsItemVisible", &DearImGui::IsItemVisible>,
                          Method<"IsAnyItemHovered", &DearImGui::IsAnyItemHovered>,
                          Method<"IsAnyItemActive", &DearImGui::IsAnyItemActive>,
                          Method<"GetItemRectMin", &DearImGui::GetItemRectMin>,
                          Method<"GetItemRectMax", &DearImGui::GetItemRectMax>,
                          Method<"GetItemRectSize", &DearImGui::GetItemRectSize>,
                          Method<"SetItemAllowOverlap", &DearImGui::SetItemAllowOverlap>,
                          Method<"IsWindowHovered", &DearImGui::IsWindowHovered>,
                          Method<"IsWindowFocused", &DearImGui::IsWindowFocused>,
                          Method<"IsRootWindowFocused", &DearImGui::IsRootWindowFocused>,
                          Method<"IsRootWindowOrAnyChildFocused", &DearImGui::IsRootWindowOrAnyChildFocused>,
                          Method<"EnableMouseCursor", &DearImGui::EnableMouseCursor>,
                          Method<"GetMouseCursor", &DearImGui::GetMouseCursor>,
                          Method<"SetMouseCursor", &DearImGui::SetMouseCursor>,
                          Method<"WantCaptureMouse", &DearImGui::WantCaptureMouse>,
                          Method<"WantCaptureKeyboard", &DearImGui::WantCaptureKeyboard>,
                          Method<"WantTextInput", &DearImGui::WantTextInput>,
                          Method<"GetVersion", &DearImGui::GetVersion>,
                          Method<"Lock", &DearImGui::Lock>,
                          Method<"Unlock", &DearImGui::Unlock>>;

} // namespace vx::binding
