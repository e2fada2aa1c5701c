#pragma once

#include "engine/renderer/buffer.h"

#include <cstdint>

namespace vx::egl {

// The GL side of a buffer; all fields 0 until CreateBuffer.
class Buffer : public gpu::Buffer {
public:
	uint32_t gl_name = 0;
	uint32_t gl_target = 0;
	uint32_t gl_usage = 0;
	uint64_t size = 0;
};

} // namespace vx::egl
