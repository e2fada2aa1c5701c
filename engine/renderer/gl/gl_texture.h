#pragma once

#include "engine/renderer/texture.h"

#include <atomic>
#include <cstdint>

namespace vx::egl {

// The GL side of a texture: a texture object, or a render buffer when multisampled.
class Texture : public gpu::Texture {
public:
	using gpu::Texture::Texture;

	uint32_t GetNativeHandle() const override { return gl_name; }

	uint32_t gl_name = 0;
	// GL_TEXTURE_2D until a file load makes it a cube map or a volume; 0 once freed.
	uint32_t gl_target = 0x0DE1;
	uint32_t internal_format = 0;
	uint32_t pixel_format = 0;
	uint32_t pixel_type = 0;
	// Set when the EGL worker's context changed the pixels: a context that has the texture bound
	// sees them only after binding it again.
	std::atomic<bool> rebind{false};
};

// Bytes of one texel as GL takes it from client memory in this pixel format and type; 0 for a
// compressed format and any pair not used here.
uint32_t ClientTexelBytes(uint32_t pixel_format, uint32_t pixel_type);

} // namespace vx::egl
