/*
 * Looks up input devices by name and asks the GUI whether it claims the input, so that the camera
 * controllers get null or false when a system is missing and need only test for that.
 */
#include "engine/plus/controller_input.h"

#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"

namespace vx {

input::Device *FindInputDevice(const char *id) {
	input::System *system = input::GetInputSystem();
	return system ? system->GetDevice(id) : nullptr;
}

input::Device *Keyboard() {
	static input::Device *const keyboard = FindInputDevice("keyboard");
	return keyboard;
}

input::Device *Mouse() {
	static input::Device *const mouse = FindInputDevice("mouse");
	return mouse;
}

bool GuiWantsKeyboard() {
	DearImGui *gui = GetDearImGui();
	return gui && gui->WantCaptureKeyboard();
}

bool GuiWantsMouse() {
	DearImGui *gui = GetDearImGui();
	return gui && gui->WantCaptureMouse();
}

} // namespace vx
