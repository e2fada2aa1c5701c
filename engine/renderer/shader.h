#pragma once

#include "engine/renderer/resource.h"

namespace vx::gpu {

// A compiled GPU program. Its variable table and current values join it with the shader language.
class Shader : public Resource {
public:
	using Resource::Resource;

	// The back-end program is freed on the rendering worker.
	void delete_shared() override;
};

} // namespace vx::gpu
