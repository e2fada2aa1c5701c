// Reads the input as the GUI's settings file, then runs a frame whose windows take the settings
// read: positions, sizes and collapsed states of any value must not break the frame.
#include "engine/imgui/gui_settings.h"

#include "fuzz/headless_gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ImGuiContext *context = MakeHeadlessGuiContext();
	ImGui::SetCurrentContext(context);
	ImGui::ClearIniSettings();
	vx::gui::LoadSettingsText(reinterpret_cast<const char *>(data), size);
	ImGui::NewFrame();
	for (const char *name : {"Window", "Debug##Default", "##", "A###B"}) {
		ImGui::Begin(name);
		ImGui::TextUnformatted("text");
		ImGui::End();
	}
	ImGui::Render();
	return 0;
}
