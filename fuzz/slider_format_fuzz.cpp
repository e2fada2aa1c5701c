// Takes the input as a slider format from a script: whatever the check lets through is formatted
// by the library's sliders in a frame, and by printf with the one value it promises to read.
#include "engine/imgui/gui_widget_arguments.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

ImGuiContext *MakeContext() {
	ImGuiContext *context = ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr;
	io.DisplaySize = ImVec2(640, 480);
	io.DeltaTime = 1.0f / 60;
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ImGuiContext *context = MakeContext();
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
