#pragma once

#include "engine/foundation/signal.h"
#include "engine/window/window.h"

namespace vx {

// Emitted by the platform layer when a window is created (its handle already recorded), when it
// receives the close request (before it is destroyed), and when it gains (true) or loses (false)
// the keyboard focus. They run on the thread that created and pumps the window.
extern Signal1<Window *> new_window_signal;
extern Signal1<Window *> close_window_signal;
extern Signal2<Window *, bool> window_focus_signal;

} // namespace vx
