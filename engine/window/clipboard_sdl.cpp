#include "engine/window/library_sdl.h"
#include "engine/window/window.h"

namespace vx {

bool SetClipboardText(const char *text) {
	if (!SdlLoaded() || !Sdl().WasInit(SDL_INIT_VIDEO))
		return false;
	return Sdl().SetClipboardText(text_or_empty(text)) == 0;
}

string GetClipboardText() {
	if (!SdlLoaded() || !Sdl().WasInit(SDL_INIT_VIDEO))
		return string();
	// SDL answers an allocated copy, empty when it has none.
	char *text = Sdl().GetClipboardText();
	string copy(text);
	Sdl().free(text);
	return copy;
}

} // namespace vx
