#pragma once

// A hidden window with an OpenGL 3.3 core context of its own, as a direct-GL yardstick opens it
// beside the engine's, and a scope that makes its context current and, at its end, the one current
// before it again.

#include "engine/window/gl_binding_epoch.h"

#include <SDL2/SDL.h>

namespace bench {

class CurrentGlWindow;

class GlWindow {
public:
	// Opens once, with a depth buffer of depth_bits; false with SDL's error where it cannot. The
	// context current before stays current.
	bool Open(const char *title, int width, int height, int depth_bits);
	bool IsOpen() const { return context != nullptr; }

private:
	friend class CurrentGlWindow;
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
};

class CurrentGlWindow {
public:
	explicit CurrentGlWindow(GlWindow &w)
	    : window(w.window), previous_window(SDL_GL_GetCurrentWindow()), previous_context(SDL_GL_GetCurrentContext()) {
		SDL_GL_MakeCurrent(w.window, w.context);
	}
	~CurrentGlWindow() {
		SDL_GL_MakeCurrent(previous_window, previous_context);
		// Switched behind the engine's back: it asks SDL again before trusting what it made current.
		vx::AdvanceGlBindingEpoch();
	}
	CurrentGlWindow(const CurrentGlWindow &) = delete;
	CurrentGlWindow &operator=(const CurrentGlWindow &) = delete;

	void Swap() { SDL_GL_SwapWindow(window); }

private:
	SDL_Window *window;
	SDL_Window *previous_window;
	SDL_GLContext previous_context;
};

inline bool GlWindow::Open(const char *title, int width, int height, int depth_bits) {
	if (context)
		return true;
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	SDL_Window *previous_window = SDL_GL_GetCurrentWindow();
	SDL_GLContext previous_context = SDL_GL_GetCurrentContext();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (window)
		context = SDL_GL_CreateContext(window);
	SDL_GL_MakeCurrent(previous_window, previous_context);
	vx::AdvanceGlBindingEpoch();
	return context != nullptr;
}

} // namespace bench
