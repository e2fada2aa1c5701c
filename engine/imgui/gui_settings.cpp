#include "engine/imgui/gui_settings.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/io/cfile.h"
#include "engine/io/whole_file.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

namespace vx::gui {
namespace {

constexpr const char *kDefaultFileName = "imgui.ini";

// Windows other than the library's implicit one, which it begins at every frame, and other than
// those that keep no settings (popups, tooltips, windows asked so).
bool ShowedAWindow() {
	const ImGuiContext *context = ImGui::GetCurrentContext();
	if (!context)
		return false;
	for (const ImGuiWindow *window : context->Windows)
		if (!window->IsFallbackWindow && !(window->Flags & ImGuiWindowFlags_NoSavedSettings))
			return true;
	return false;
}

} // namespace

const char *SettingsFileName() {
	const Frame &frame = GetFrame();
	if (!frame.ini_filename_set)
		return kDefaultFileName;
	return frame.ini_filename.empty() ? "" : frame.ini_filename.c_str();
}

void LoadSettingsFile() {
	const std::string name = SettingsFileName();
	ByteArray text;
	if (!name.empty()) {
		// Handles hold their driver: it is a shared object.
		const shared_ptr<io::CFile> host(new io::CFile());
		// A missing file is a first run; anything else that cannot be read whole is said.
		if (io::Handle *handle = host->Open(name.c_str(), io::ModeRead))
			if (io::LoadWholeFile(io::HandleOwner(handle), text) != io::LoadOutcome::Loaded) {
				error(format("GUI: the settings file '%1' cannot be read; the GUI starts without it")
				          .arg(name.c_str())
				          .c_str());
				text = ByteArray();
			}
	}
	LoadSettingsText(text.data(), text.count());
}

void LoadSettingsText(const char *data, size_t size) {
	// A size of 0 makes the library measure the text: it gets an empty one then.
	if (!data || size == 0)
		ImGui::LoadIniSettingsFromMemory("", 0);
	else
		ImGui::LoadIniSettingsFromMemory(data, size);
}

void SaveSettingsFile() {
	const std::string name = SettingsFileName();
	if (name.empty() || !ImGui::GetCurrentContext() || !ImGui::GetCurrentContext()->SettingsLoaded || !ShowedAWindow())
		return;
	size_t size = 0;
	const char *text = ImGui::SaveIniSettingsToMemory(&size);
	const shared_ptr<io::CFile> host(new io::CFile());
	if (!io::SaveWholeFile(io::HandleOwner(host->OpenReplacement(name.c_str())), text, size))
		error(format("GUI: the settings file '%1' cannot be saved; the old one is kept").arg(name.c_str()).c_str());
}

void SaveSettingsWhenAsked() {
	ImGuiIO &io = ImGui::GetIO();
	if (!io.WantSaveIniSettings)
		return;
	io.WantSaveIniSettings = false;
	SaveSettingsFile();
}

} // namespace vx::gui
