#pragma once

#include "engine/foundation/string.h"

namespace vx {
class TypeRegistry;
class Window;
namespace gpu {
class Renderer;
}
} // namespace vx

// Start-up and shut-down of the engine core: the process-wide services, created once on the main
// thread before the command line is looked at, and released after the script has returned.
namespace vx::core {

// Creates every service in its fixed order; the argument is the path the program was started by.
void Init(const char *first_argument);
// Stops the frame-decoding worker, frees the render system and closes the renderer on their
// worker, then stops the log, the timer thread and the workers and restores the process settings.
// True when the normal priority could be restored. The services themselves stay allocated until the process ends.
bool Shutdown();

// Registers the engine's reflected types, area after area in a fixed order. Start-up defers it to
// the process registry's first look-up.
void RegisterEngineTypes(TypeRegistry &registry);

// The input system follows the window that was created or gained the focus last, and reads no
// window after a close or a focus loss.
void OnNewWindow(Window *window);
void OnWindowFocus(Window *window, bool focused);
void OnWindowClose(Window *window);

// Every frame a renderer shows first updates the input system.
void OnRendererCreated(gpu::Renderer &renderer);
void OnRendererDeleted(gpu::Renderer &renderer);
void UpdateInputOnShowFrame(gpu::Renderer &renderer);

} // namespace vx::core
