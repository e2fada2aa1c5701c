#pragma once

#include "engine/renderer/render_target.h"

#include <cstdint>

namespace vx::egl {

// The GL side of a render target: its frame buffer object, made on demand.
class RenderTarget : public gpu::RenderTarget {
public:
	// 0 while none exists.
	uint32_t fbo = 0;
};

} // namespace vx::egl
