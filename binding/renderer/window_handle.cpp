// Native window handles cross to scripts as opaque values of their own type.
#include "binding/renderer/renderer_types.h"

namespace vx::binding {

void PushWindowHandle(lua_State *L, vx::Window::Handle handle) { PushPointer(L, handle, &window_handle_type.info, 0); }

} // namespace vx::binding
