#pragma once

#include "engine/foundation/time.h"
#include "engine/input/device.h"

namespace vx {

// The input device of that name, or null when there is no input system or no such device.
input::Device *FindInputDevice(const char *id);
// The keyboard and the mouse, asked once per process and kept: the input system owns its devices
// for the life of the process. Null when it has none of that name (or did not exist at the first
// call).
input::Device *Keyboard();
input::Device *Mouse();

// Whether the GUI takes the keyboard or the mouse for itself this frame; false without a GUI.
bool GuiWantsKeyboard();
bool GuiWantsMouse();

// A controller's step in seconds: whole seconds plus nanoseconds, in single precision.
inline float StepSeconds(const time &dt) { return float(dt.sec) + float(dt.ns) * 1e-9f; }

} // namespace vx
