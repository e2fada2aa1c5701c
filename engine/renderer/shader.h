#pragma once

#include "engine/renderer/resource.h"

#include <cstdint>

namespace vx::gpu {

// A compiled GPU program. Its variable table and current values join it with the shader language.
class Shader : public Resource {
public:
	using Resource::Resource;

	// The back-end program is freed on the rendering worker.
	void delete_shared() override;
};

// A variable or built-in uniform of the current shader, as the shader value operations take it.
struct ShaderVariable {
	// True for a declared variable, false for a built-in uniform.
	bool named = false;
	// In the shader's variable table; -1 for none.
	int16_t index = -1;
	// In the current program; -1 for none.
	int16_t location = -1;
};

} // namespace vx::gpu
