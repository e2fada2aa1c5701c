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

// Only the options scripts know reach the library. Bit 7 was "show borders" and is "no
// background" now; bit 9 was "no inputs" and is "no mouse inputs" now. Higher bits are the
// library's internal ones.
constexpr uint32_t kKnownWindowFlags = 0x1FFFF;
// Keeps the lowest ten bits, 0 to 9, and drops the rest.
constexpr uint32_t kKnownTreeNodeFlags = 0x3FF;

// The two options whose bits changed meaning are taken out of the mask first, then "no inputs" is
// put back under the library's own name. "Show borders" has no bit to return to; Begin handles it
// through the style.
ImGuiWindowFlags LibraryWindowFlags(uint32_t flags) {
	ImGuiWindowFlags library = ImGuiWindowFlags(
	    flags & kKnownWindowFlags & ~uint32_t(DearImGui::WindowFlags_ShowBorders | DearImGui::WindowFlags_NoInputs));
	// The library's constant joins several bits, for the mouse and for navigation, so it is added
	// whole rather than by moving one bit.
	if (flags & DearImGui::WindowFlags_NoInputs)
		library |= ImGuiWindowFlags_NoInputs;
	return library;
}

// The library takes one condition bit: the lowest one given, or "always" for none.
ImGuiCond LibraryCondition(uint32_t cond) {
	// Tries 1, 2, 4 and 8 in turn, so 6, which is 2 and 4 together, answers 2, while 16 matches
	// none and falls through to "always".
	for (uint32_t bit = 1; bit <= 8; bit <<= 1)
		if (cond & bit)
			return ImGuiCond(bit);
	return ImGuiCond_Always;
}

Vector2 FromLibrary(const ImVec2 &v) { return Vector2(v.x, v.y); }

// Makes the library call under the GUI lock while a frame is open; answers `otherwise` outside one.
template <class R, class F> R Forward(R otherwise, F call) {
	// Held until the return value has been made, so the library's answer is read under the same
	// lock as the call.
	const Call held;
	// The result type is deduced from `otherwise` alone, and the library's answer is converted to
	// it.
	return held.InFrame() ? R(call()) : otherwise;
}
// Records the scope when the library opened it.
bool OpenWhen(bool opened, Scope kind) {
	// Meant for calls whose matching end is due only after they answered true; recording a refused
	// one would leave a scope with nothing to end.
	if (opened)
		gui::Open(kind);
	return opened;
}

// The form for calls without an answer; outside a frame they do nothing.
template <class F> void Forward(F call) {
	const Call held;
	if (held.InFrame())
		call();
}

} // namespace

// False means that the contents may be skipped, not that End may be: inside a frame the library
// wants an End for each Begin, even for a collapsed window.
bool DearImGui::Begin(const char *name, WindowFlags flags) {
	const Call call;
	if (!call.InFrame())
		return false;
	// Counts the style values pushed below and is stored with the window's scope, so the count
	// must match the pushes: two with borders, none without.
	uint8_t pushed = 0;
	// Borders for this window and its items, drawn over the window's background.
	if (flags & WindowFlags_ShowBorders) {
		// The library reads the window's border size while beginning it, so both pushes must come
		// before that call.
		ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
		ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
		pushed = 2;
	}
	// The null stands for the "open" flag, so the window gets no close button.
	const bool shown = ImGui::Begin(Label(name), nullptr, LibraryWindowFlags(flags));
	gui::Open(Scope::Window, pushed);
	return shown;
}

// Goes through the recorded scopes rather than straight to the library, as do the other End
// methods and TreePop.
void DearImGui::End() {
	Forward([] { gui::Close(Scope::Window); });
}

// Follows the rule of Begin: the scope is recorded whatever the answer, so EndChild is due even
// when this is false inside a frame.
bool DearImGui::BeginChild(const char *id, float width, float height, bool border) {
	const Call call;
	if (!call.InFrame())
		return false;
	const bool shown = ImGui::BeginChild(Label(id), ImVec2(width, height), border, 0);
	gui::Open(Scope::Child);
	return shown;
}

void DearImGui::EndChild() {
	Forward([] { gui::Close(Scope::Child); });
}

// Applies to the next window begun, so it has to come before Begin.
void DearImGui::SetNextWindowPos(float x, float y, SetCondition cond) {
	Forward([&] { ImGui::SetNextWindowPos(ImVec2(x, y), LibraryCondition(cond)); });
}

void DearImGui::SetNextWindowPosCenter(SetCondition cond) {
	const Call call;
	if (!call.InFrame())
		return;
	const ImVec2 &display = ImGui::GetIO().DisplaySize;
	// The last argument is the pivot: the window's own middle is put on the point, whatever its
	// size. On a display of 1920 by 1080 that point is 960, 540.
	ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), LibraryCondition(cond), ImVec2(0.5f, 0.5f));
}

void DearImGui::SetNextWindowSize(float width, float height, SetCondition cond) {
	Forward([&] { ImGui::SetNextWindowSize(ImVec2(width, height), LibraryCondition(cond)); });
}

void DearImGui::SetNextWindowCollapsed(bool collapsed, SetCondition cond) {
	Forward([&] { ImGui::SetNextWindowCollapsed(collapsed, LibraryCondition(cond)); });
}

void DearImGui::SetWindowFontScale(float scale) {
	const Call call;
	// An infinite scale would pass the test against 0, so it is stopped separately; zero, negative
	// and NaN scales are ignored too, and the earlier scale stays.
	if (call.InFrame() && std::isfinite(scale) && scale > 0)
		ImGui::SetWindowFontScale(scale);
}

Vector2 DearImGui::GetContentRegionMax() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetContentRegionMax()); });
}

Vector2 DearImGui::GetContentRegionAvail() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetContentRegionAvail()); });
}

float DearImGui::GetContentRegionAvailWidth() {
	return Forward(0, [&] { return ImGui::GetContentRegionAvail().x; });
}

Vector2 DearImGui::GetWindowContentRegionMin() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetWindowContentRegionMin()); });
}

Vector2 DearImGui::GetWindowContentRegionMax() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetWindowContentRegionMax()); });
}

float DearImGui::GetWindowContentRegionWidth() {
	return Forward(0, [&] { return ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x; });
}

// A group has no closed state, so its scope is recorded without a condition.
void DearImGui::BeginGroup() {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::BeginGroup();
	gui::Open(Scope::Group);
}

void DearImGui::EndGroup() {
	Forward([] { gui::Close(Scope::Group); });
}

void DearImGui::Separator() {
	Forward([&] { ImGui::Separator(); });
}

void DearImGui::Columns(int count, const char *id, bool border) {
	// The library asserts on fewer than one column; the id is only a name, never a format.
	Forward([&] { ImGui::Columns(count < 1 ? 1 : count, id, border); });
}

void DearImGui::NextColumn() {
	Forward([&] { ImGui::NextColumn(); });
}

// A position of 0 continues right after the previous item, and a negative spacing then means the
// style's item spacing.
void DearImGui::SameLine(float pos_x, float spacing_w) {
	Forward([&] { ImGui::SameLine(pos_x, spacing_w); });
}

void DearImGui::Spacing() {
	Forward([&] { ImGui::Spacing(); });
}

void DearImGui::Dummy(float width, float height) {
	Forward([&] { ImGui::Dummy(ImVec2(width, height)); });
}

void DearImGui::Indent() {
	// 0 asks for the style's indent width. No scope is recorded, so pairing this with Unindent is
	// left to the caller.
	Forward([&] { ImGui::Indent(0); });
}

void DearImGui::Unindent() {
	Forward([&] { ImGui::Unindent(0); });
}

void DearImGui::Text(const char *text) {
	// The text goes out without any formatting, so a percent sign shows as it is; a null text
	// becomes an empty one.
	Forward([&] { ImGui::TextUnformatted(text_or_empty(text)); });
}

void DearImGui::TextColored(const char *text, const Color &color) {
	// This library call takes a format, so the text is passed as an argument to "%s": a text such
	// as "100%" would otherwise be read as a format. The other text methods below do the same.
	Forward([&] { ImGui::TextColored(ImVec4(color.r, color.g, color.b, color.a), "%s", text_or_empty(text)); });
}

void DearImGui::TextDisabled(const char *text) {
	Forward([&] { ImGui::TextDisabled("%s", text_or_empty(text)); });
}

void DearImGui::TextWrapped(const char *text) {
	Forward([&] { ImGui::TextWrapped("%s", text_or_empty(text)); });
}

void DearImGui::LabelText(const char *label, const char *text) {
	Forward([&] { ImGui::LabelText(Label(label), "%s", text_or_empty(text)); });
}

void DearImGui::Bullet() {
	Forward([&] { ImGui::Bullet(); });
}

void DearImGui::BulletText(const char *text) {
	Forward([&] { ImGui::BulletText("%s", text_or_empty(text)); });
}

// An open header pushes nothing in the library, so no scope is recorded and no TreePop belongs to
// it.
bool DearImGui::CollapsingHeader(const char *label, bool default_open) {
	const Call call;
	return call.InFrame() &&
	       ImGui::CollapsingHeader(Label(label), default_open ? int(ImGuiTreeNodeFlags_DefaultOpen) : 0);
}

bool DearImGui::TreeNode(const char *label) {
	// The scope is recorded only for an open node, so TreePop is called only after true.
	return Forward(false, [&] { return OpenWhen(ImGui::TreeNode(Label(label)), Scope::Tree); });
}

// With the id apart from the label, the shown text can change from frame to frame while the node
// keeps its open state.
bool DearImGui::TreeNode(const char *id, const char *label) {
	return Forward(false,
	               [&] { return OpenWhen(ImGui::TreeNode(Label(id), "%s", text_or_empty(label)), Scope::Tree); });
}

bool DearImGui::TreeNodeEx(const char *label, TreeNodeFlags flags) {
	const Call call;
	const ImGuiTreeNodeFlags library = ImGuiTreeNodeFlags(flags & kKnownTreeNodeFlags);
	if (!call.InFrame() || !ImGui::TreeNodeEx(Label(label), library))
		return false;
	// With this flag the library pushes nothing even for an open node, so recording a scope would
	// make a later TreePop end something that was not begun. The masked flags are tested because
	// they are what the library was given.
	if (!(library & ImGuiTreeNodeFlags_NoTreePushOnOpen))
		gui::Open(Scope::Tree);
	return true;
}

// Records the same kind of scope as an open tree node, so TreePop ends either; here it is due
// without any condition.
void DearImGui::TreePush(const char *id) {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::TreePush(Label(id));
	gui::Open(Scope::Tree);
}

void DearImGui::TreePop() {
	Forward([] { gui::Close(Scope::Tree); });
}

void DearImGui::SetNextTreeNodeOpen(bool open) {
	// Applies to the next item only; the condition 0 sets the state each time this is called.
	Forward([&] { ImGui::SetNextItemOpen(open, 0); });
}

// Answers whether the item was clicked; the selected flag goes in by value, so the caller changes
// it.
bool DearImGui::Selectable(const char *label, bool selected) {
	return Forward(false, [&] { return ImGui::Selectable(Label(label), selected, 0, ImVec2(0, 0)); });
}

bool DearImGui::BeginMainMenuBar() {
	return Forward(false, [&] {
		// The check comes first, so when it refuses, the library's call is not made and no scope
		// is recorded. BeginMenuBar does the same for its own kind.
		return gui::MayBeginMenuBar(Scope::MainMenuBar) && OpenWhen(ImGui::BeginMainMenuBar(), Scope::MainMenuBar);
	});
}

void DearImGui::EndMainMenuBar() {
	Forward([] { gui::Close(Scope::MainMenuBar); });
}

bool DearImGui::BeginMenuBar() {
	return Forward(
	    false, [&] { return gui::MayBeginMenuBar(Scope::MenuBar) && OpenWhen(ImGui::BeginMenuBar(), Scope::MenuBar); });
}

void DearImGui::EndMenuBar() {
	Forward([] { gui::Close(Scope::MenuBar); });
}

bool DearImGui::BeginMenu(const char *label, bool enabled) {
	return Forward(false, [&] { return OpenWhen(ImGui::BeginMenu(Label(label), enabled), Scope::Menu); });
}

void DearImGui::EndMenu() {
	Forward([] { gui::Close(Scope::Menu); });
}

// The shortcut is only shown beside the label; the library does not react to the keys.
bool DearImGui::MenuItem(const char *label, const char *shortcut, bool selected, bool enabled) {
	return Forward(false, [&] { return ImGui::MenuItem(Label(label), shortcut, selected, enabled); });
}

// Only marks the popup as open; BeginPopup makes it. The id depends on the current id stack, so
// both calls belong at the same level of it.
void DearImGui::OpenPopup(const char *id) {
	Forward([&] { ImGui::OpenPopup(Label(id)); });
}

bool DearImGui::BeginPopup(const char *id) {
	return Forward(false, [&] { return OpenWhen(ImGui::BeginPopup(Label(id)), Scope::Popup); });
}

void DearImGui::EndPopup() {
	Forward([] { gui::Close(Scope::Popup); });
}

void DearImGui::CloseCurrentPopup() {
	Forward([&] { ImGui::CloseCurrentPopup(); });
}

void DearImGui::SetTooltip(const char *text) {
	Forward([&] { ImGui::SetTooltip("%s", text_or_empty(text)); });
}

// Has no answer to test, so inside a frame EndTooltip is always due.
void DearImGui::BeginTooltip() {
	const Call call;
	if (!call.InFrame())
		return;
	ImGui::BeginTooltip();
	gui::Open(Scope::Tooltip);
}

void DearImGui::EndTooltip() {
	Forward([] { gui::Close(Scope::Tooltip); });
}

bool DearImGui::IsItemHovered() {
	// Like the other item queries, this speaks of the item made last, so it must directly follow
	// that item.
	return Forward(false, [&] { return ImGui::IsItemHovered(); });
}

bool DearImGui::IsItemHoveredRect() {
	// Tests the rectangle alone, so it can be true where the plain query is false, for instance
	// when a popup blocks the window or another item is active.
	return Forward(false, [&] { return ImGui::IsItemHovered(ImGuiHoveredFlags_RectOnly); });
}

bool DearImGui::IsItemActive() {
	return Forward(false, [&] { return ImGui::IsItemActive(); });
}

bool DearImGui::IsItemClicked(int button) {
	// The range is tested before the call, because the library uses the button as an index and
	// asserts on one it does not know.
	return Forward(false,
	               [&] { return button >= 0 && button < ImGuiMouseButton_COUNT && ImGui::IsItemClicked(button); });
}

bool DearImGui::IsItemVisible() {
	return Forward(false, [&] { return ImGui::IsItemVisible(); });
}

bool DearImGui::IsAnyItemHovered() {
	return Forward(false, [&] { return ImGui::IsAnyItemHovered(); });
}

bool DearImGui::IsAnyItemActive() {
	return Forward(false, [&] { return ImGui::IsAnyItemActive(); });
}

Vector2 DearImGui::GetItemRectMin() {
	// Positions are in screen space, not relative to the window.
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetItemRectMin()); });
}

Vector2 DearImGui::GetItemRectMax() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetItemRectMax()); });
}

Vector2 DearImGui::GetItemRectSize() {
	return Forward(Vector2(0, 0), [&] { return FromLibrary(ImGui::GetItemRectSize()); });
}

void DearImGui::SetItemAllowOverlap() {
	Forward([&] { ImGui::SetItemAllowOverlap(); });
}

bool DearImGui::IsWindowHovered() {
	return Forward(false, [&] { return ImGui::IsWindowHovered(); });
}

bool DearImGui::IsWindowFocused() {
	return Forward(false, [&] { return ImGui::IsWindowFocused(); });
}

bool DearImGui::IsRootWindowFocused() {
	// Asks about the topmost parent of the current window, so it can be true while the current
	// child is not focused itself.
	return Forward(false, [&] { return ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow); });
}

bool DearImGui::IsRootWindowOrAnyChildFocused() {
	// Wider than the query above: focus on the root or on any window beneath it counts.
	return Forward(false, [&] { return ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows); });
}

} // namespace vx
