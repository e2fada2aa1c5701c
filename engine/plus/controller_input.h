#pragma once

#include "engine/foundation/time.h"
#include "engine/input/device.h"

namespace vx {

// The input device of that name, or null when there is no input system or no such device.
input::Device *FindInputDevice(const char *id);

// Whether the GUI takes the keyboard or the mouse for itself this frame; false without a GUI.
bool GuiWantsKeyboard();
bool GuiWantsMouse();

// A controller's step in seconds: whole seconds plus nanoseconds, in single precision.
inline float StepSeconds(const time &dt) { return float(dt.sec) + float(dt.ns) * 1e-9f; }

} // namespace vx
