#pragma once

// The GpuRenderer members that open and close the renderer, name it, describe its hardware and
// manage its output windows.

#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "engine/foundation/log.h"
#include "engine/task_system/task_system.h"

namespace vx::binding::renderer_lifecycle {

using R = gpu::Renderer;

// While task workers run, the renderer's own graphics work (shader compiles, the freeing of GPU
// objects) is queued on its worker, which cannot use a context made current on the script's
// thread: the renderer opens here only while no worker runs.
inline bool OpensOnThisThread(const R &renderer) {
	task_system *tasks = GetTaskSystem();
	if (renderer.IsOpen() || !tasks || tasks->GetWorkerCount() == 0)
		return true;
	error("The renderer cannot open on this thread: task workers run its graphics work");
	return false;
}

// A renderer that cannot open is a script error, raised without a position like the engine's
// other value errors.
inline Pushed Open(R &renderer,
                   lua_State *L,
                   uint32_t width,
                   uint32_t height,
                   int8_t bits_per_pixel,
                   vx::Window::Visibility visibility,
                   WindowHandleArg handle,
                   bool debug) {
	if (!OpensOnThisThread(renderer) ||
	    !renderer.Open(width, height, bits_per_pixel, visibility, handle.handle, debug)) {
		lua_pushfstring(L, "%s:%s", "SWIG_ValueError", "Cannot open renderer");
		lua_error(L);
	}
	lua_pushboolean(L, 1);
	return {1};
}

template <class Front>
gpu::Window *NewOutputWindow(Front &renderer,
                             uint32_t width,
                             uint32_t height,
                             int8_t bits_per_pixel,
                             vx::Window::Visibility visibility,
                             WindowHandleArg handle) {
	return renderer.NewOutputWindow(width, height, bits_per_pixel, visibility, handle.handle);
}

template <class Front> gpu::Window *GetOutputWindow(Front &renderer, WindowHandleArg handle) {
	return renderer.GetOutputWindow(handle.handle);
}

// A copy: the renderer's own record would dangle once the renderer is deleted.
inline gpu::HardwareInfo GetHardwareInfo(const R &renderer) { return renderer.GetHardwareInfo(); }

inline constexpr gpu::Window *no_window = nullptr;

} // namespace vx::binding::renderer_lifecycle

namespace vx::binding {

// The output windows of both fronts (the asynchronous front waits for the window getters).
template <class R>
using RendererOutputWindows =
    Family<Method<"NewOutputWindow",
                  &renderer_lifecycle::NewOutputWindow<R>,
                  Spell<1, "uint">,
                  Spell<2, "uint">,
                  Spell<3, "char">,
                  Defaults<int8_t(32), vx::Window::Windowed, WindowHandleArg{}>>,
           Method<"GetDefaultOutputWindow", &R::GetDefaultOutputWindow>,
           Method<"GetCurrentOutputWindow", &R::GetCurrentOutputWindow>,
           Method<"GetOutputWindow", &renderer_lifecycle::GetOutputWindow<R>>,
           Method<"SetOutputWindow", &R::SetOutputWindow, Defaults<renderer_lifecycle::no_window>>,
           Method<"UpdateOutputWindow", &R::UpdateOutputWindow, Defaults<renderer_lifecycle::no_window>>,
           Method<"FreeOutputWindow", &R::FreeOutputWindow>>;

// Open's trailing defaults on both fronts.
using OpenDefaults = Defaults<int8_t(32), vx::Window::Windowed, WindowHandleArg{}, false>;

using GpuRendererLifecycle = Family<
    Method<"Open", &renderer_lifecycle::Open, Spell<2, "uint">, Spell<3, "uint">, Spell<4, "char">, OpenDefaults>,
    Method<"Close", &gpu::Renderer::Close>,
    Method<"GetName", &gpu::Renderer::GetName>,
    Method<"GetDescription", &gpu::Renderer::GetDescription>,
    Method<"GetVersion", &gpu::Renderer::GetVersion>,
    Method<"GetHardwareInfo", &renderer_lifecycle::GetHardwareInfo>,
    RendererOutputWindows<gpu::Renderer>>;

} // namespace vx::binding
