// The Lua class Window: the engine's window record. A record made from Lua belongs to no
// platform, so every window function refuses it; scripts use the class for its constants.
#include "binding/runtime/class_declaration.h"
#include "binding/window/window_types.h"

namespace vx::binding {
namespace {

using WindowClass = Class<Window,
                          Constructor<>,
                          Constant<"Windowed", Window::Windowed>,
                          Constant<"Undecorated", Window::Undecorated>,
                          Constant<"Fullscreen", Window::Fullscreen>,
                          Constant<"Hidden", Window::Hidden>>;

} // namespace

ClassRecord &window_class = WindowClass::record;

} // namespace vx::binding
