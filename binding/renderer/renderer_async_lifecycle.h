#pragma once

// The GpuRendererAsync members that give its renderer, open and close it, wait for the rendering
// worker and manage the output windows.

#include "binding/renderer/renderer_lifecycle.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_async_lifecycle {

using A = gpu::RendererAsync;

// A renderer that cannot open raises nothing here: the future answers false.
inline future<bool> Open(A &front,
                         uint32_t width,
                         uint32_t height,
                         int8_t bits_per_pixel,
                         vx::Window::Visibility visibility,
                         WindowHandleArg handle,
                         bool debug) {
	return front.Open(width, height, bits_per_pixel, visibility, handle.handle, debug);
}

} // namespace vx::binding::renderer_async_lifecycle

namespace vx::binding {

using GpuRendererAsyncLifecycle = Family<
    Method<"GetRenderer", &gpu::RendererAsync::GetRenderer>,
    Method<"Open", &renderer_async_lifecycle::Open, Spell<1, "uint">, Spell<2, "uint">, Spell<3, "char">, OpenDefaults>,
    Method<"Close", &gpu::RendererAsync::Close>,
    Method<"Sync", &gpu::RendererAsync::Sync>,
    RendererOutputWindows<gpu::RendererAsync>>;

} // namespace vx::binding
