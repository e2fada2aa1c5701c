// The GUI object's windows, layout, text, trees, menus, popups and queries: each forwards to one
// library call of the open frame, in a form the library accepts.
#include "engine/imgui/dear_imgui.h"

#include "engine/imgui/gui_scopes.h"

#include <imgui.h>

#include <cmath>

namespace vx {
namespace {

using gui::Call;
using gui::Label;
using gui::Scope;
using gui::Shown;

// Only the options scripts know reach the library. Bit 7 was "show borders" and is "no
// background" now; bit 9 was "no inputs" and is "no mouse inputs" now. Higher bits are the
// library's internal ones.
constexpr uint32_t kKnownWindowFlags = 0x1FFFF;
constexpr uint32_t kKnownTreeNodeFlags = 0x3FF;

ImGuiWindowFlags LibraryWindowFlags(uint32_t flags) {
	ImGuiWindowFlags library = ImGuiWindowFlags(
	    flags & kKnownWindowFlags & ~uint32_t(DearImGui::WindowFlags_ShowBorders | DearImGui::WindowFlags_NoInputs));
	if (flags & DearImGui::WindowFlags_NoInputs)
		library |= ImGuiWindowFlags_NoInputs;
	return library;
}

// The library takes one condition bit: the lowest one given, or "always" for none.
ImGuiCond LibraryCondition(uint32_t cond) {
	for (uint32_t bit = 1; bit <= 8; bit <<= 1)
		if (cond & bit)
			return ImGuiCond(bit);
	return ImGuiCond_Always;
}

Vector2 FromLibrary(const ImVec2 &v) { return Vector2(v.x, v.y); }

} // namespace

bool DearImGui::Begin(const char *name, WindowFlags flags) {
	const Call call;
	if (!call.InFrame())
		return false;
	uint8_t pushed = 0;
	// Borders for this window and its items, drawn over the window's background.
	if (flags & WindowFlags_ShowBorders) {
		ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
		ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
		pushed = 2;
	}
	const bool shown = ImGui::Begin(Label(name), nullptr, LibraryWindowFlags(flags));
	gui::Open(Scope::Window, pushed);
	return shown;
}

void DearImGui::End() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Window);
}

bool DearImGui::BeginChild(const char *id, float width, float height, bool border) {
	const Call call;
	if (!call.InFrame())
		return false;
	const bool shown = ImGui::BeginChild(Label(id), ImVec2(width, height), border, 0);
	gui::Open(Scope::Child);
	return shown;
}

void DearImGui::EndChild() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Child);
}

void DearImGui::SetNextWindowPos(float x, float y, SetCondition cond) {
	const Call call;
	if (call.InFrame())
		ImGui::SetNextWindowPos(ImVec2(x, y), LibraryCondition(cond));
}

void DearImGui::SetNextWindowPosCenter(SetCondition cond) {
	const Call call;
	if (!call.InFrame())
		return;
	const ImVec2 &display = ImGui::GetIO().DisplaySize;
	ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), LibraryCondition(cond), ImVec2(0.5f, 0.5f));
}

void DearImGui::SetNextWindowSize(float width, float height, SetCondition cond) {
	const Call call;
	if (call.InFrame())
		ImGui::SetNextWindowSize(ImVec2(width, height), LibraryCondition(cond));
}

void DearImGui::SetNextWindowCollapsed(bool collapsed, SetCondition cond) {
	const Call call;
	if (call.InFrame())
		ImGui::SetNextWindowCollapsed(collapsed, LibraryCondition(cond));
}

void DearImGui::SetWindowFontScale(float scale) {
	const Call call;
	if (call.InFrame() && std::isfinite(scale) && scale > 0)
		ImGui::SetWindowFontScale(scale);
}

Vector2 DearImGui::GetContentRegionMax() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetContentRegionMax()) : Vector2(0, 0);
}

Vector2 DearImGui::GetContentRegionAvail() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetContentRegionAvail()) : Vector2(0, 0);
}

float DearImGui::GetContentRegionAvailWidth() {
	const Call call;
	return call.InFrame() ? ImGui::GetContentRegionAvail().x : 0;
}

Vector2 DearImGui::GetWindowContentRegionMin() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetWindowContentRegionMin()) : Vector2(0, 0);
}

Vector2 DearImGui::GetWindowContentRegionMax() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetWindowContentRegionMax()) : Vector2(0, 0);
}

float DearImGui::GetWindowContentRegionWidth() {
	const Call call;
	return call.InFrame() ? ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x : 0;
}

void DearImGui::BeginGroup() {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::BeginGroup();
	gui::Open(Scope::Group);
}

void DearImGui::EndGroup() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Group);
}

void DearImGui::Separator() {
	const Call call;
	if (call.InFrame())
		ImGui::Separator();
}

void DearImGui::SameLine(float pos_x, float spacing_w) {
	const Call call;
	if (call.InFrame())
		ImGui::SameLine(pos_x, spacing_w);
}

void DearImGui::Spacing() {
	const Call call;
	if (call.InFrame())
		ImGui::Spacing();
}

void DearImGui::Dummy(float width, float height) {
	const Call call;
	if (call.InFrame())
		ImGui::Dummy(ImVec2(width, height));
}

void DearImGui::Indent() {
	const Call call;
	if (call.InFrame())
		ImGui::Indent(0);
}

void DearImGui::Unindent() {
	const Call call;
	if (call.InFrame())
		ImGui::Unindent(0);
}

void DearImGui::Text(const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::TextUnformatted(Shown(text));
}

void DearImGui::TextColored(const char *text, const Color &color) {
	const Call call;
	if (call.InFrame())
		ImGui::TextColored(ImVec4(color.r, color.g, color.b, color.a), "%s", Shown(text));
}

void DearImGui::TextDisabled(const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::TextDisabled("%s", Shown(text));
}

void DearImGui::TextWrapped(const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::TextWrapped("%s", Shown(text));
}

void DearImGui::LabelText(const char *label, const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::LabelText(Label(label), "%s", Shown(text));
}

void DearImGui::Bullet() {
	const Call call;
	if (call.InFrame())
		ImGui::Bullet();
}

void DearImGui::BulletText(const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::BulletText("%s", Shown(text));
}

bool DearImGui::CollapsingHeader(const char *label, bool default_open) {
	const Call call;
	return call.InFrame() &&
	       ImGui::CollapsingHeader(Label(label), default_open ? int(ImGuiTreeNodeFlags_DefaultOpen) : 0);
}

bool DearImGui::TreeNode(const char *label) {
	const Call call;
	if (!call.InFrame() || !ImGui::TreeNode(Label(label)))
		return false;
	gui::Open(Scope::Tree);
	return true;
}

bool DearImGui::TreeNode(const char *id, const char *label) {
	const Call call;
	if (!call.InFrame() || !ImGui::TreeNode(Label(id), "%s", Shown(label)))
		return false;
	gui::Open(Scope::Tree);
	return true;
}

bool DearImGui::TreeNodeEx(const char *label, TreeNodeFlags flags) {
	const Call call;
	const ImGuiTreeNodeFlags library = ImGuiTreeNodeFlags(flags & kKnownTreeNodeFlags);
	if (!call.InFrame() || !ImGui::TreeNodeEx(Label(label), library))
		return false;
	if (!(library & ImGuiTreeNodeFlags_NoTreePushOnOpen))
		gui::Open(Scope::Tree);
	return true;
}

void DearImGui::TreePush(const char *id) {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::TreePush(Label(id));
	gui::Open(Scope::Tree);
}

void DearImGui::TreePop() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Tree);
}

void DearImGui::SetNextTreeNodeOpen(bool open) {
	const Call call;
	if (call.InFrame())
		ImGui::SetNextItemOpen(open, 0);
}

bool DearImGui::Selectable(const char *label, bool selected) {
	const Call call;
	return call.InFrame() && ImGui::Selectable(Label(label), selected, 0, ImVec2(0, 0));
}

bool DearImGui::BeginMainMenuBar() {
	const Call call;
	if (!call.InFrame() || !ImGui::BeginMainMenuBar())
		return false;
	gui::Open(Scope::MainMenuBar);
	return true;
}

void DearImGui::EndMainMenuBar() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::MainMenuBar);
}

bool DearImGui::BeginMenuBar() {
	const Call call;
	if (!call.InFrame() || !ImGui::BeginMenuBar())
		return false;
	gui::Open(Scope::MenuBar);
	return true;
}

void DearImGui::EndMenuBar() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::MenuBar);
}

bool DearImGui::BeginMenu(const char *label, bool enabled) {
	const Call call;
	if (!call.InFrame() || !ImGui::BeginMenu(Label(label), enabled))
		return false;
	gui::Open(Scope::Menu);
	return true;
}

void DearImGui::EndMenu() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Menu);
}

bool DearImGui::MenuItem(const char *label, const char *shortcut, bool selected, bool enabled) {
	const Call call;
	return call.InFrame() && ImGui::MenuItem(Label(label), shortcut, selected, enabled);
}

void DearImGui::OpenPopup(const char *id) {
	const Call call;
	if (call.InFrame())
		ImGui::OpenPopup(Label(id));
}

bool DearImGui::BeginPopup(const char *id) {
	const Call call;
	if (!call.InFrame() || !ImGui::BeginPopup(Label(id)))
		return false;
	gui::Open(Scope::Popup);
	return true;
}

void DearImGui::EndPopup() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Popup);
}

void DearImGui::CloseCurrentPopup() {
	const Call call;
	if (call.InFrame())
		ImGui::CloseCurrentPopup();
}

void DearImGui::SetTooltip(const char *text) {
	const Call call;
	if (call.InFrame())
		ImGui::SetTooltip("%s", Shown(text));
}

void DearImGui::BeginTooltip() {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::BeginTooltip();
	gui::Open(Scope::Tooltip);
}

void DearImGui::EndTooltip() {
	const Call call;
	if (call.InFrame())
		gui::Close(Scope::Tooltip);
}

bool DearImGui::IsItemHovered() {
	const Call call;
	return call.InFrame() && ImGui::IsItemHovered();
}

bool DearImGui::IsItemHoveredRect() {
	const Call call;
	return call.InFrame() && ImGui::IsItemHovered(ImGuiHoveredFlags_RectOnly);
}

bool DearImGui::IsItemActive() {
	const Call call;
	return call.InFrame() && ImGui::IsItemActive();
}

bool DearImGui::IsItemClicked(int button) {
	const Call call;
	return call.InFrame() && button >= 0 && button < ImGuiMouseButton_COUNT && ImGui::IsItemClicked(button);
}

bool DearImGui::IsItemVisible() {
	const Call call;
	return call.InFrame() && ImGui::IsItemVisible();
}

bool DearImGui::IsAnyItemHovered() {
	const Call call;
	return call.InFrame() && ImGui::IsAnyItemHovered();
}

bool DearImGui::IsAnyItemActive() {
	const Call call;
	return call.InFrame() && ImGui::IsAnyItemActive();
}

Vector2 DearImGui::GetItemRectMin() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetItemRectMin()) : Vector2(0, 0);
}

Vector2 DearImGui::GetItemRectMax() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetItemRectMax()) : Vector2(0, 0);
}

Vector2 DearImGui::GetItemRectSize() {
	const Call call;
	return call.InFrame() ? FromLibrary(ImGui::GetItemRectSize()) : Vector2(0, 0);
}

void DearImGui::SetItemAllowOverlap() {
	const Call call;
	if (call.InFrame())
		ImGui::SetItemAllowOverlap();
}

bool DearImGui::IsWindowHovered() {
	const Call call;
	return call.InFrame() && ImGui::IsWindowHovered();
}

bool DearImGui::IsWindowFocused() {
	const Call call;
	return call.InFrame() && ImGui::IsWindowFocused();
}

bool DearImGui::IsRootWindowFocused() {
	const Call call;
	return call.InFrame() && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
}

bool DearImGui::IsRootWindowOrAnyChildFocused() {
	const Call call;
	return call.InFrame() && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
}

} // namespace vx
