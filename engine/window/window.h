#pragma once

#include "engine/foundation/string.h"

#include <cstdint>

namespace vx {

// The engine's native window: a plain record handled by the free functions below. Each platform
// layer allocates its own larger record and marks it with its tag; every function checks the tag
// by pointer identity and answers false (or null) for a null or foreign record.
class Window {
public:
	enum Visibility : uint8_t { Windowed = 0, Undecorated = 1, Fullscreen = 2, Hidden = 3 };
	// The native window, opaque outside the platform layer.
	using Handle = void *;

	const char *platform = nullptr;
	bool external = false;
};

// A new window with a client area of width x height; null when full screen cannot be entered.
// Creation, pumping and signals happen on the calling thread, which must stay the same for every
// window of the process.
Window *NewWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel, Window::Visibility visibility);
// A record for a window someone else owns; its handle is null when the platform cannot wrap it.
Window *NewWindowFromHandle(Window::Handle handle);
// Destroys the native window; the record stays allocated and keeps answering.
bool DestroyWindow(Window *window);
// Destroys the native window when still there and frees the record, whose pointer dies with it.
void DeleteWindow(Window *window);
// The outputs are written only on success; a destroyed window measures 0 x 0.
bool GetWindowClientSize(const Window *window, int32_t &width, int32_t &height);
// The native handle; null for a null or foreign record and after DestroyWindow.
Window::Handle GetWindowHandle(const Window *window);
bool SetWindowTitle(Window *window, const string &title);
// Pumps the pending events of the engine's windows and raises their signals; on the creating thread.
bool UpdateWindow(Window *window);

// The system clipboard's text, through the windowing system: only while a window has started it
// (false or empty before).
bool SetClipboardText(const char *text);
string GetClipboardText();

} // namespace vx
