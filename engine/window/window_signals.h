#pragma once

#include "engine/foundation/signal.h"

namespace vx {

class Window;

// Emitted by the platform layer when a window is created (its handle already recorded), when it
// receives the close request (before it is destroyed), and when it gains (true) or loses (false)
// the keyboard focus.
extern Signal1<Window *> new_window_signal;
extern Signal1<Window *> window_close_signal;
extern Signal2<Window *, bool> window_focus_signal;

// The platform's native handle of the window; null when the record is none of its windows.
void *GetWindowHandle(const Window *window);

} // namespace vx
