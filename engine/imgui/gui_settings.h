#pragma once

#include <cstddef>

// The GUI's settings file (window positions, sizes, collapsed states). The library reads it itself
// at the first frame of a context, and reads past its buffer when the file is empty (as it is for a
// moment while another run saves it); the GUI reads it instead and hands the text over with its
// size.
namespace vx::gui {

// Loads the file of that name into the current context (nothing for a null or empty name or a
// missing file) and marks the settings as loaded, so that the library does not read the file.
void LoadSettingsFile(const char *name);
// The same from text in memory, of any bytes.
void LoadSettingsText(const char *data, size_t size);

} // namespace vx::gui
