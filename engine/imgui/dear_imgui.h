#pragma once

#include "engine/foundation/string.h"

namespace vx {

// The engine's immediate-mode GUI. The first one made becomes the process's GUI object; it is
// never deleted.
class DearImGui {
public:
	DearImGui() = default;
	DearImGui(const DearImGui &) = delete;
	DearImGui &operator=(const DearImGui &) = delete;

	const char *GetSettingsFilename() const { return settings_filename.c_str(); }

private:
	string settings_filename; // empty: settings are not saved
};

// Set by start-up; null before.
DearImGui *GetDearImGui();
void SetDearImGui(DearImGui *object);

} // namespace vx
