#pragma once

namespace vx {

// Reports an error to the user: the text always goes to stderr; a message box is shown as well
// when a display is usable, so a run without one never waits for a click.
void ShowErrorMessage(const char *title, const char *text);

// Shows a modal error box; false when no display is usable (nothing shown).
bool ShowErrorBox(const char *title, const char *text);

} // namespace vx
