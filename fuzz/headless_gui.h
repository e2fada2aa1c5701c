#pragma once

// A library context with no settings file, a 640 x 480 display and its font atlas built: what a
// frame needs without a renderer.
#include <imgui.h>

inline ImGuiContext *MakeHeadlessGuiContext() {
	ImGuiContext *context = ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr;
	io.DisplaySize = ImVec2(640, 480);
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	return context;
}
