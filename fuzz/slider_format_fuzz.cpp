// Takes the input as a slider format from a script: whatever the check lets through is formatted
// by the library's sliders in a frame, and by printf with the one value it promises to read.
#include "engine/imgui/gui_widget_arguments.h"

#include "fuzz/headless_gui.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ImGuiContext *context = MakeHeadlessGuiContext();
	ImGui::SetCurrentContext(context);
	const std::string format(reinterpret_cast<const char *>(data), size);
	const char *float_format = vx::gui::FloatSliderFormat(format.c_str());
	const char *int_format = vx::gui::IntSliderFormat(format.c_str());

	char text[64];
	std::snprintf(text, sizeof(text), float_format, 1.5);
	std::snprintf(text, sizeof(text), int_format, -7);

	ImGui::NewFrame();
	ImGui::Begin("Sliders");
	float f = 0.25f;
	int i = 3;
	ImGui::SliderFloat("f", &f, -1, 1, float_format);
	ImGui::SliderInt("i", &i, -10, 10, int_format);
	ImGui::End();
	ImGui::Render();
	return 0;
}
