#pragma once

// The engine once per process, as the program starts it, with the Plus object's renderer open on
// a hidden window of SDL's offscreen driver (no task workers: every front call runs before it
// returns). False when the renderer cannot open.

#include "engine/plus/plus.h"
#include "host/core.h"

#include <cstdlib>

namespace bench {

inline bool StartOffscreenEngine(int width, int height) {
	static const bool started = [&] {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		vx::core::Init("/bench");
		return vx::GetPlus()->RenderInit(width, height, 1, vx::Window::Hidden);
	}();
	return started;
}

} // namespace bench
