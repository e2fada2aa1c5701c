#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/renderer/texture.h"

#include <cstdint>

namespace vx::gpu {

// Colour and depth textures drawn into together. Not a resource: no name, no load state.
class RenderTarget : public shared_object {
public:
	static constexpr uint32_t max_color_textures = 8;

	// The back-end frame buffer is freed on the rendering worker.
	void delete_shared() override;

	uint32_t color_count = 0;
	shared_ptr<Texture> color_textures[max_color_textures];
	shared_ptr<Texture> depth_texture;
};

} // namespace vx::gpu
