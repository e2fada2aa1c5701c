/*
 * Shows the box through SDL's simple message box function, looked up at run time. ShowErrorBox
 * first checks the environment for a usable display, then asks LoadSdl for the function, and
 * answers false when either step or the call itself fails.
 */
#include "engine/foundation/message_box.h"
#include "engine/foundation/string.h"

#include <SDL2/SDL_messagebox.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace vx {

namespace {

using ShowSimpleMessageBox = int (*)(Uint32, const char *, const char *, SDL_Window *);

bool DisplayUsable() {
	const char *driver = getenv("SDL_VIDEODRIVER");
	if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0))
		return false;
	const char *x11 = getenv("DISPLAY"), *wayland = getenv("WAYLAND_DISPLAY");
	// A variable that is set but empty counts as unset.
	return (x11 && *x11) || (wayland && *wayland);
}

// SDL is loaded only when a box is due: programs that never show one do not depend on it.
ShowSimpleMessageBox LoadSdl() {
	static ShowSimpleMessageBox function = nullptr;
	static std::once_flag once;
	// A failed load is kept as well: function stays null and later calls do not try again.
	std::call_once(once, [] {
		if (void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL))
			function = reinterpret_cast<ShowSimpleMessageBox>(dlsym(library, "SDL_ShowSimpleMessageBox"));
	});
	return function;
}

} // namespace

bool ShowErrorBox(const char *title, const char *text) {
	if (!DisplayUsable())
		return false;
	ShowSimpleMessageBox show = LoadSdl();
	return show && show(SDL_MESSAGEBOX_ERROR, text_or_empty(title), text_or_empty(text), nullptr) == 0;
}

} // namespace vx
