// The Lua class GpuWindow: an output window of the renderer, made only by the renderer's window
// methods.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using W = gpu::Window;

Pushed GetHandle(const W &window, lua_State *L) {
	PushWindowHandle(L, window.GetHandle());
	return {1};
}

using GpuWindowClass = Class<W,
                             Method<"GetHandle", &GetHandle>,
                             Method<"GetSize", &W::GetSize>,
                             Method<"Invalidate", &W::Invalidate>,
                             Method<"SetTitle", &W::SetTitle>,
                             Method<"IsOpen", &W::IsOpen>>;

} // namespace

ClassRecord &gpu_window_class = GpuWindowClass::record;

} // namespace vx::binding
