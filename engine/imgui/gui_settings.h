#pragma once

#include <cstddef>

// The GUI's settings file (window positions, sizes, collapsed states). The library never touches
// it: it would open it with a plain fopen, which waits forever on a FIFO and, when saving, cuts the
// old file short before it knows the new one can be written. The GUI reads and writes the file
// itself, as the engine does every whole file: regular files only, a save written aside and
// renamed over the old file, an error line when either fails, and hands the library the text.
namespace vx::gui {

// The file's name: the one given to SetIniFilename, the library's default before; empty for none.
const char *SettingsFileName();

// Loads the settings file into the current context (nothing for no name or a missing file, an
// error line when it cannot be read) and marks the settings as loaded.
void LoadSettingsFile();
// The same from text in memory, of any bytes.
void LoadSettingsText(const char *data, size_t size);

// Saves the current context's settings into the settings file when it has a name and a window that
// keeps settings has been shown since the context was made: a run that never showed a window
// leaves no file. An error line when the save fails; the old file is then kept whole.
void SaveSettingsFile();
// Saves when the library asks for it (its settings changed a while ago), at most once a frame.
void SaveSettingsWhenAsked();

} // namespace vx::gui
