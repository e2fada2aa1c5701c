#include "engine/imgui/gui_settings.h"

#include <imgui.h>

#include <cstdio>
#include <string>

namespace vx::gui {

void LoadSettingsFile(const char *name) {
	std::string text;
	if (name && *name) {
		if (std::FILE *file = std::fopen(name, "rb")) {
			char chunk[4096];
			size_t read = 0;
			while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
				text.append(chunk, read);
			std::fclose(file);
		}
	}
	LoadSettingsText(text.data(), text.size());
}

void LoadSettingsText(const char *data, size_t size) {
	// A size of 0 makes the library measure the text: it gets an empty one then.
	if (!data || size == 0)
		ImGui::LoadIniSettingsFromMemory("", 0);
	else
		ImGui::LoadIniSettingsFromMemory(data, size);
}

} // namespace vx::gui
