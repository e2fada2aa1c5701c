// Reads the input as the GUI's settings file, then runs a frame whose windows take the settings
// read: positions, sizes and collapsed states of any value must not break the frame.
#include "engine/imgui/gui_settings.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

ImGuiContext *MakeContext() {
	ImGuiContext *context = ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr;
	io.DisplaySize = ImVec2(640, 480);
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ImGuiContext *context = MakeContext();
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
