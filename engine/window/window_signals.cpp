/*
 * Holds the one process-wide instance of each signal the window layer emits.
 */
#include "engine/window/window_signals.h"

namespace vx {

Signal1<Window *> new_window_signal;
Signal1<Window *> close_window_signal;
Signal2<Window *, bool> window_focus_signal;
Signal1<const void *> platform_event_signal;

} // namespace vx
