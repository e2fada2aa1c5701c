#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/renderer/resource.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/texture.h"

#include <cstdint>
#include <vector>

namespace vx::gpu {

// The value of one variable of a GPU program: the components as uploaded, or the texture.
struct ShaderValue {
	uint32_t components[4] = {0, 0, 0, 0};
	shared_ptr<Texture> texture;
};

// The two bone matrix arrays of a skin, as the skin upload reads them.
struct SkinMatrices {
	const Matrix4 *current = nullptr;
	const Matrix4 *previous = nullptr;
	// Of each array; palette entries at or past it are not read.
	uint32_t count = 0;
};

// A compiled GPU program. Its variable table and current values join it with the shader language.
class Shader : public Resource {
public:
	using Resource::Resource;

	// The back-end program is freed on the rendering worker.
	void delete_shared() override;

	// The parsed program's table, adopted at compilation; null before.
	shared_ptr<core::ShaderVariableTable> variables;
	// One per variable of the table, in table order.
	std::vector<ShaderValue> values;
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
