// The GUI object: its context, its lock and its GUI-wide settings.
#include "engine/imgui/dear_imgui.h"

#include "engine/foundation/log.h"
#include "engine/imgui/gui_lock.h"
#include "engine/imgui/gui_scopes.h"

#include <imgui.h>

#include <atomic>

namespace vx {

namespace {
std::atomic<DearImGui *> process_dear_imgui{nullptr};
}

DearImGui *GetDearImGui() { return process_dear_imgui.load(); }
void SetDearImGui(DearImGui *object) { process_dear_imgui.store(object); }

// The library's context is made when it is first asked for or a renderer opens the GUI, not with
// the object: a script that shows no GUI never pays for it. Made then, it gets the settings given
// so far, as a context made with the object would have.
DearImGui::DearImGui() {
	const gui_lock_guard held;
	gui::Frame &frame = gui::GetFrame();
	if (!frame.context)
		frame.context_on_demand = true;
	InstallImGuiWaitHook();
}

ImGuiContext *DearImGui::GetContext() {
	const gui_lock_guard held;
	gui::Frame &frame = gui::GetFrame();
	if (!frame.context && frame.context_on_demand) {
		frame.context = ImGui::CreateContext();
		gui::ApplySettings();
	}
	return frame.context;
}

void DearImGui::Lock() { LockImGuiContext(); }

void DearImGui::Unlock() {
	if (!UnlockImGuiContext())
		error("GUI: Unlock refused, this thread does not hold the GUI lock");
}

void DearImGui::ReleaseHeldLock() {
	if (ReleaseImGuiContext() != 0)
		error("GUI: the script ended holding the GUI lock; it is released");
}

void DearImGui::SetIniFilename(const char *name) {
	const gui_lock_guard held;
	gui::Frame &frame = gui::GetFrame();
	frame.ini_filename = string(text_or_empty(name));
	frame.ini_filename_set = true;
	gui::ApplySettings();
}

const char *DearImGui::GetSettingsFilename() const {
	const gui_lock_guard held;
	return gui::GetFrame().ini_filename.c_str();
}

float DearImGui::GetFontGlobalScale() {
	const gui_lock_guard held;
	return gui::GetFrame().font_global_scale;
}

void DearImGui::SetFontGlobalScale(float scale) {
	const gui_lock_guard held;
	gui::GetFrame().font_global_scale = scale;
	gui::ApplySettings();
}

bool DearImGui::GetFontAllowUserScaling() {
	const gui_lock_guard held;
	return gui::GetFrame().font_allow_user_scaling;
}

void DearImGui::SetFontAllowUserScaling(bool allow) {
	const gui_lock_guard held;
	gui::GetFrame().font_allow_user_scaling = allow;
	gui::ApplySettings();
}

void DearImGui::EnableMouseCursor(bool enable) {
	const gui_lock_guard held;
	gui::GetFrame().mouse_draw_cursor = enable;
	gui::ApplySettings();
}

DearImGui::MouseCursor DearImGui::GetMouseCursor() const {
	const gui::Call call;
	return call.InFrame() ? MouseCursor(ImGui::GetMouseCursor()) : ImGuiMouseCursor_Arrow;
}

void DearImGui::SetMouseCursor(MouseCursor cursor) {
	const gui::Call call;
	// The library indexes its cursor table with it.
	if (call.InFrame() && int(cursor) >= int(ImGuiMouseCursor_None) && int(cursor) < int(ImGuiMouseCursor_COUNT))
		ImGui::SetMouseCursor(cursor);
}

bool DearImGui::WantCaptureMouse() {
	const gui::Call call;
	return call.InFrame() && ImGui::GetIO().WantCaptureMouse;
}

bool DearImGui::WantCaptureKeyboard() {
	const gui::Call call;
	return call.InFrame() && ImGui::GetIO().WantCaptureKeyboard;
}

bool DearImGui::WantTextInput() {
	const gui::Call call;
	return call.InFrame() && ImGui::GetIO().WantTextInput;
}

const char *DearImGui::GetVersion() { return ImGui::GetVersion(); }

} // namespace vx
