#pragma once

// The GpuRenderer member that reads the shown frame back into a picture.

#include "binding/picture/picture_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_capture {

// No picture, nothing captured.
inline bool CaptureFramebuffer(gpu::Renderer &renderer, Picture *picture) {
	return picture && renderer.CaptureFramebuffer(*picture);
}

} // namespace vx::binding::renderer_capture

namespace vx::binding {

using GpuRendererCapture = Family<Method<"CaptureFramebuffer", &renderer_capture::CaptureFramebuffer>>;

} // namespace vx::binding
