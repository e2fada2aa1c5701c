#include "engine/window/window_signals.h"

namespace vx {

// No platform window layer is built in yet, so no record is one of its windows.
void *GetWindowHandle(const Window *) { return nullptr; }

} // namespace vx
