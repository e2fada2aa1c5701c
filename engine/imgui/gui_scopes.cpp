/*
 * Mirrors the library's open scopes in a stack of records, so that an end call is checked against
 * the stack before the library sees it. Open pushes a record and Close searches down for a match;
 * scopes left open go through CloseLeftOpen, which logs them, and every removal here ends in
 * CloseTop. The stack and the GUI settings live in the one Frame that GetFrame returns.
 */
#include "engine/imgui/gui_scopes.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <imgui.h>

namespace vx::gui {
namespace {

struct ScopeCalls {
	const char *name;
	const char *end_call;
	void (*end)();
};

// The table is indexed by the enumerator's value, so its rows must keep the order of Scope:
// Scope::Tree is 3 and picks the fourth row, TreePop.
const ScopeCalls &CallsOf(Scope kind) {
	static const ScopeCalls calls[] = {
	    {"window", "End", [] { ImGui::End(); }},
	    {"child window", "EndChild", [] { ImGui::EndChild(); }},
	    {"group", "EndGroup", [] { ImGui::EndGroup(); }},
	    {"tree node", "TreePop", [] { ImGui::TreePop(); }},
	    {"main menu bar", "EndMainMenuBar", [] { ImGui::EndMainMenuBar(); }},
	    {"menu bar", "EndMenuBar", [] { ImGui::EndMenuBar(); }},
	    {"menu", "EndMenu", [] { ImGui::EndMenu(); }},
	    {"popup", "EndPopup", [] { ImGui::EndPopup(); }},
	    {"tooltip", "EndTooltip", [] { ImGui::EndTooltip(); }},
	};
	return calls[int(kind)];
}

bool IsInner(Scope kind) { return kind == Scope::Tree || kind == Scope::Group; }

void CloseTop() {
	Frame &frame = GetFrame();
	// Copied, since pop_back destroys the record that the end call and the style pop still need.
	// The stack must not be empty here.
	const OpenScope top = frame.scopes.back();
	frame.scopes.pop_back();
	CallsOf(top.kind).end();
	if (top.pushed_style_vars)
		ImGui::PopStyleVar(top.pushed_style_vars);
}

void CloseLeftOpen(const char *closed_by) {
	const Scope kind = GetFrame().scopes.back().kind;
	error(format("GUI: a %1 left open is closed (%2) before %3")
	          .arg(ScopeName(kind))
	          .arg(CallsOf(kind).end_call)
	          .arg(closed_by)
	          .c_str());
	CloseTop();
}

} // namespace

Frame &GetFrame() {
	static Frame frame;
	return frame;
}

void ApplySettings() {
	Frame &frame = GetFrame();
	if (!frame.context)
		return;
	ImGuiIO &io = ImGui::GetIO();
	// The GUI reads and writes the settings file itself (gui_settings.h).
	io.IniFilename = nullptr;
	io.FontGlobalScale = frame.font_global_scale;
	io.FontAllowUserScaling = frame.font_allow_user_scaling;
	io.MouseDrawCursor = frame.mouse_draw_cursor;
}

const char *ScopeName(Scope kind) { return CallsOf(kind).name; }

void Open(Scope kind, uint8_t pushed_style_vars) { GetFrame().scopes.push_back({kind, pushed_style_vars}); }

bool Close(Scope kind) {
	std::vector<OpenScope> &scopes = GetFrame().scopes;
	const char *call = CallsOf(kind).end_call;
	// Ends as one past the innermost scope of that kind, or 0 for none: with window, tree, group
	// open, closing the window gives 1 and closing the tree gives 2.
	size_t found = scopes.size();
	while (found > 0 && scopes[found - 1].kind != kind)
		--found;
	if (found == 0) {
		error(format("GUI: %1 refused, no %2 is open").arg(call).arg(ScopeName(kind)).c_str());
		return false;
	}
	// Trees and groups close only as the innermost scope; the others close the trees and groups
	// left open in them, and nothing else.
	for (size_t i = found; i < scopes.size(); ++i)
		if (IsInner(kind) || !IsInner(scopes[i].kind)) {
			// Nothing has been closed yet, so a refused call leaves the stack as it was.
			error(format("GUI: %1 refused, a %2 is open inside the %3")
			          .arg(call)
			          .arg(ScopeName(scopes.back().kind))
			          .arg(ScopeName(kind))
			          .c_str());
			return false;
		}
	while (scopes.size() > found)
		CloseLeftOpen(call);
	CloseTop();
	return true;
}

bool MayBeginMenuBar(Scope kind) {
	const std::vector<OpenScope> &scopes = GetFrame().scopes;
	bool refused = false;
	if (kind == Scope::MainMenuBar) {
		for (const OpenScope &scope : scopes)
			refused = refused || scope.kind == Scope::MainMenuBar;
	} else {
		// The innermost scope that is not a tree or a group tells what the current window is doing.
		for (size_t i = scopes.size(); i > 0 && !refused; --i) {
			// A menu or child window opened inside a menu bar is met first and allows a new bar; a
			// tree inside the bar is skipped, and the bar behind it refuses.
			const Scope open = scopes[i - 1].kind;
			if (IsInner(open))
				continue;
			refused = open == Scope::MenuBar || open == Scope::MainMenuBar;
			break;
		}
	}
	if (refused)
		error(format("GUI: Begin%1 refused, a menu bar is open already")
		          .arg(kind == Scope::MainMenuBar ? "MainMenuBar" : "MenuBar")
		          .c_str());
	return !refused;
}

void CloseAll() {
	while (!GetFrame().scopes.empty())
		CloseLeftOpen("the end of the frame");
}

void CloseDownTo(size_t depth, const char *closed_by) {
	// With depth 1 and three scopes open, the two innermost are closed; a stack already at or
	// below the depth is left alone.
	while (GetFrame().scopes.size() > depth)
		CloseLeftOpen(closed_by);
}

} // namespace vx::gui
