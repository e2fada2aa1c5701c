#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/renderer/shader_language/shader_value.h"
#include "engine/renderer/texture.h"

#include <cstdint>

namespace vx::egl {

// What each of the 16 texture units holds: binding a texture again with the same sampler state
// sends nothing to GL; a miss takes the unit that has gone longest without a hit.
struct TextureUnit {
	static constexpr uint32_t fresh_age = 999999;

	shared_ptr<gpu::Texture> texture;
	core::SamplerState sampler;
	uint32_t age = fresh_age;
};

constexpr uint32_t texture_unit_count = 16;
// Where the renderer's own texture work binds; GL 4.5 offers far more units than the cache uses.
constexpr uint32_t texture_work_unit = texture_unit_count;

} // namespace vx::egl
