#include "engine/foundation/log.h"
#include "engine/window/gl_binding_epoch.h"
#include "engine/window/library_sdl.h"
#include "engine/window/window.h"
#include "engine/window/window_signals.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vx {
namespace {

// Every record of this layer points at this very text; the check compares addresses.
const char sdl_platform[] = "SDL";
const char window_title[] = "Morvane Window";
// SDL refuses larger windows; checked here so that the reason reaches the log.
constexpr uint32_t max_window_side = 16384;

struct SdlWindow : Window {
	SDL_Window *handle = nullptr;
	// The SDL flags the window was made with (0 for wrapped windows).
	uint32_t flags = 0;
	// The record destroys its SDL window: engine-created ones, and SDL's wrapper of a foreign window.
	bool owns_native = false;
};

// Records whose handle is set, so that events reach every record of their window and a destroyed
// window clears the handle of each.
std::mutex registry_lock;
std::vector<SdlWindow *> live_windows;

SdlWindow *Checked(const Window *window) {
	if (!window || window->platform != sdl_platform)
		return nullptr;
	return static_cast<SdlWindow *>(const_cast<Window *>(window));
}

void Register(SdlWindow *window) {
	std::lock_guard<std::mutex> held(registry_lock);
	live_windows.push_back(window);
}

bool IsEngineWindow(SDL_Window *handle) {
	std::lock_guard<std::mutex> held(registry_lock);
	return std::any_of(live_windows.begin(), live_windows.end(),
	                   [handle](const SdlWindow *w) { return w->handle == handle && w->owns_native; });
}

std::vector<SdlWindow *> RecordsOf(SDL_Window *handle) {
	std::lock_guard<std::mutex> held(registry_lock);
	std::vector<SdlWindow *> found;
	for (SdlWindow *w : live_windows)
		if (w->handle == handle)
			found.push_back(w);
	return found;
}

// Video starts on the thread that makes the first window; that thread pumps and presents.
bool StartVideo() {
	if (!LoadSdl())
		return false;
	if (Sdl().WasInit(SDL_INIT_VIDEO))
		return true;
	// The engine's crash handler keeps the signals; closing the last window does not end the run.
	Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	Sdl().SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	Sdl().SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
	if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
		error("Failed to start the video system", Sdl().GetError());
		return false;
	}
	// The GL driver stays loaded for the process: SDL would otherwise unload and reload it with
	// every first and last window.
	if (Sdl().GL_LoadLibrary(nullptr) != 0)
		error("Failed to load the OpenGL library", Sdl().GetError());
	return true;
}

// The frame buffer every window is made with: 8-bit RGBA, 24-bit depth, no stencil, double buffered.
void RequestPixelFormat() {
	Sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	Sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	Sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	Sdl().GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
	Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	Sdl().GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
	Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

uint32_t FlagsFor(Window::Visibility visibility) {
	switch (visibility) {
	case Window::Undecorated: return SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
	case Window::Fullscreen: return SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN;
	case Window::Hidden: return SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
	default: return SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
	}
}

bool EnterFullscreen(SDL_Window *handle, int width, int height, int8_t bits_per_pixel) {
	SDL_DisplayMode mode{};
	mode.format = bits_per_pixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
	mode.w = width;
	mode.h = height;
	if (Sdl().SetWindowDisplayMode(handle, &mode) != 0)
		return false;
	Sdl().ShowCursor(SDL_DISABLE);
	return true;
}

void DispatchWindowEvent(const SDL_WindowEvent &event) {
	SDL_Window *handle = Sdl().GetWindowFromID(event.windowID);
	if (!handle)
		return;
	// Listeners run outside the registry lock: they may create or destroy windows.
	const std::vector<SdlWindow *> records = RecordsOf(handle);
	switch (event.event) {
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	case SDL_WINDOWEVENT_FOCUS_LOST:
		for (SdlWindow *w : records)
			window_focus_signal.Emit(w, event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
		break;
	case SDL_WINDOWEVENT_CLOSE:
		for (SdlWindow *w : records)
			close_window_signal.Emit(w);
		for (SdlWindow *w : records)
			DestroyWindow(w);
		break;
	default: break;
	}
}

} // namespace

Window *NewWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel, Window::Visibility visibility) {
	auto *window = new SdlWindow;
	window->platform = sdl_platform;
	if (!StartVideo())
		return window;
	if (width > max_window_side || height > max_window_side) {
		error("Failed to create window", "larger than 16384 pixels");
		return window;
	}
	const bool fullscreen = visibility == Window::Fullscreen;
	const int position = fullscreen ? 0 : 32;
	window->flags = FlagsFor(visibility);
	RequestPixelFormat();
	window->handle = Sdl().CreateWindow(window_title, position, position, int(width), int(height), window->flags);
	if (fullscreen && (!window->handle || !EnterFullscreen(window->handle, int(width), int(height), bits_per_pixel))) {
		error("Failed to switch to fullscreen");
		if (window->handle) {
			Sdl().DestroyWindow(window->handle);
			AdvanceGlBindingEpoch();
		}
		delete window;
		return nullptr;
	}
	if (!window->handle) {
		error("Failed to create window", Sdl().GetError());
		return window;
	}
	window->owns_native = true;
	Register(window);
	new_window_signal.Emit(window);
	return window;
}

Window *NewWindowFromHandle(Window::Handle handle) {
	auto *window = new SdlWindow;
	window->platform = sdl_platform;
	window->external = true;
	auto *native = static_cast<SDL_Window *>(handle);
	if (!native)
		return window;
	if (IsEngineWindow(native)) {
		// Another record of one of our windows: it follows the window but never destroys it.
		window->handle = native;
	} else {
		if (!StartVideo())
			return window;
		// A foreign window can be wrapped only where SDL supports it (X11); others keep a null handle.
		window->handle = Sdl().CreateWindowFrom(handle);
		if (!window->handle) {
			error("Failed to wrap window", Sdl().GetError());
			return window;
		}
		window->owns_native = true;
	}
	Register(window);
	return window;
}

bool DestroyWindow(Window *window) {
	SdlWindow *w = Checked(window);
	if (!w)
		return false;
	SDL_Window *handle = w->handle;
	if (!handle)
		return true;
	{
		std::lock_guard<std::mutex> held(registry_lock);
		// Destroying the window ends every record of it; a wrapping record only lets go of it.
		for (SdlWindow *other : live_windows)
			if (other->handle == handle && (w->owns_native || other == w))
				other->handle = nullptr;
		std::erase_if(live_windows, [](const SdlWindow *r) { return r->handle == nullptr; });
	}
	if (w->owns_native) {
		Sdl().DestroyWindow(handle);
		AdvanceGlBindingEpoch();
	}
	return true;
}

void DeleteWindow(Window *window) {
	SdlWindow *w = Checked(window);
	if (!w)
		return;
	DestroyWindow(w);
	delete w;
}

bool GetWindowClientSize(const Window *window, int32_t &width, int32_t &height) {
	const SdlWindow *w = Checked(window);
	if (!w)
		return false;
	int x = 0, y = 0;
	if (w->handle)
		Sdl().GL_GetDrawableSize(w->handle, &x, &y);
	width = x;
	height = y;
	return true;
}

Window::Handle GetWindowHandle(const Window *window) {
	const SdlWindow *w = Checked(window);
	return w ? w->handle : nullptr;
}

bool SetWindowTitle(Window *window, const string &title) {
	SdlWindow *w = Checked(window);
	if (!w)
		return false;
	if (w->handle)
		Sdl().SetWindowTitle(w->handle, title.text());
	return true;
}

bool UpdateWindow(Window *window) {
	if (!Checked(window))
		return false;
	if (!SdlLoaded() || !Sdl().WasInit(SDL_INIT_VIDEO))
		return true;
	// SDL keeps one queue per process: the events of every engine window are handled here.
	Sdl().PumpEvents();
	SDL_Event event;
	while (Sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
		if (event.type == SDL_WINDOWEVENT)
			DispatchWindowEvent(event.window);
		else
			platform_event_signal.Emit(&event);
	}
	return true;
}

} // namespace vx
