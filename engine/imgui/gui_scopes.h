#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/imgui/gui_lock.h"
#include "engine/renderer/texture.h"

#include <cstdint>
#include <vector>

struct ImGuiContext;

// The library's frame and the scopes callers have open in it. The library aborts on an end call
// that closes nothing, on scopes still open when a window or the frame ends, and on any call
// outside a frame; these records keep every such call from reaching it. All of it is guarded by
// the GUI lock.
namespace vx::gui {

enum class Scope : uint8_t { Window, Child, Group, Tree, MainMenuBar, MenuBar, Menu, Popup, Tooltip };

struct OpenScope {
	Scope kind;
	// Style values pushed for this scope, popped once it is closed.
	uint8_t pushed_style_vars;
};

struct Frame {
	ImGuiContext *context = nullptr;
	// The GUI object exists and no close has let the library go since: a context is made when
	// first asked for, as if it had been made with the object.
	bool context_on_demand = false;
	// Between the library's NewFrame and Render.
	bool open = false;
	// The settings file was read into the context.
	bool settings_loaded = false;
	std::vector<OpenScope> scopes;
	// The textures the frame being built shows: its draw commands name them by address, so they
	// are held until the frame has been drawn.
	std::vector<shared_ptr<gpu::Texture>> shown_textures;

	// The GUI's settings, kept here so that a new context after a renderer's reopen gets them.
	string ini_filename;
	bool ini_filename_set = false; // until then the library's default name
	float font_global_scale = 1;
	bool font_allow_user_scaling = false;
	bool mouse_draw_cursor = false;
};

Frame &GetFrame();
// Writes the settings into the current context's IO.
void ApplySettings();

// The caller's name for each kind, and its end call, for error lines.
const char *ScopeName(Scope kind);

void Open(Scope kind, uint8_t pushed_style_vars = 0);
// Closes the innermost scope of that kind through the library. Trees and groups left open inside
// a scope of another kind are closed first (an error line each); anything else in the way, or no
// scope of that kind, refuses the call with an error line and answers false.
bool Close(Scope kind);
// Closes everything still open, innermost first, an error line each.
void CloseAll();
// Closes what was opened past that many scopes, innermost first, an error line each: engine code
// that lets other code draw inside its own scopes (a scene system's debug panel) calls it after.
void CloseDownTo(size_t depth, const char *closed_by);
// False, with an error line, where the library would abort on a menu bar begun again: inside the
// menu bar the current window is filling, or while the main menu bar is open.
bool MayBeginMenuBar(Scope kind);

// Holds the GUI lock for one call of the GUI object; the call reaches the library only in a frame.
class Call {
public:
	bool InFrame() const { return GetFrame().open; }

private:
	gui_lock_guard held;
};

// A null or empty label would give an item the id of its window, on which the library aborts.
inline const char *Label(const char *label) { return label && *label ? label : "##"; }

} // namespace vx::gui
