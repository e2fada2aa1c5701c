// The log window: the text logged while the debugger is hooked up, with "Clear" and "Copy".
#include "engine/debugger/debugger_state.h"
#include "engine/debugger/debugger_windows.h"

#include <imgui.h>

#include <mutex>

namespace vx {

void DebuggerDrawLogWindow() {
	DebuggerState &state = GetDebuggerState();
	ImGui::SetNextWindowSize(ImVec2(800, 400), ImGuiCond_FirstUseEver);
	ImGui::Begin("Log window");
	const bool clear = ImGui::Button("Clear");
	ImGui::SameLine();
	const bool copy = ImGui::Button("Copy");
	ImGui::Separator();
	ImGui::BeginChild("scrolling", ImVec2(0, 0), false, 0);
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
	// Everything the region shows goes to the clipboard when the region ends.
	if (copy)
		ImGui::LogToClipboard();
	{
		std::lock_guard<critical_section> held(state.log_lock);
		if (clear) {
			// Its block goes too: a long log would otherwise keep its memory until the end.
			std::string().swap(state.log_text);
		}
		ImGui::TextUnformatted(state.log_text.data(), state.log_text.data() + state.log_text.size());
		if (state.scroll_to_bottom)
			ImGui::SetScrollHereY(1.0f);
		state.scroll_to_bottom = false;
	}
	ImGui::PopStyleVar();
	ImGui::EndChild();
	ImGui::End();
}

} // namespace vx
