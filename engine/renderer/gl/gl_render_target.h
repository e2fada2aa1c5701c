#pragma once

#include "engine/renderer/render_target.h"

#include <cstdint>

namespace vx::egl {

// The GL side of a render target: its frame buffer object, made on demand, and what that frame
// buffer holds as last attached, so that binding an unchanged target again attaches nothing.
class RenderTarget : public gpu::RenderTarget {
public:
	// One attachment point as last set: a texture or render buffer name (0: nothing attached).
	struct Attached {
		uint32_t name = 0;
		bool renderbuffer = false;
		bool operator==(const Attached &) const = default;
	};

	// 0 while none exists.
	uint32_t fbo = 0;
	// Whether the fields below say what the frame buffer holds. A deleted GL texture name may come
	// back for another texture, so they hold only while the renderer's count of texture deletions
	// is the one recorded.
	bool attachments_known = false;
	uint32_t texture_deletions = 0;
	Attached colors[max_color_textures];
	Attached depth;
	// The draw buffers set for this many colour textures.
	uint32_t draw_buffer_count = 0;
};

} // namespace vx::egl
