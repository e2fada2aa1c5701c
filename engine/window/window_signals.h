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
// Every pumped event that is not about a window (keys, mouse, text, devices), as the platform's
// own event record, so that the input layer reads the one queue the window layer drains. Emitted
// on the pumping thread; the record lives only for the call.
extern Signal1<const void *> platform_event_signal;

} // namespace vx
