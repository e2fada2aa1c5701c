#pragma once

#include <cstdint>

namespace vx::egl {

// What drawing needs of an OpenGL shader: its program and the input location of each vertex
// semantic (-1 where the program has no such input). The back end's shader class derives from it
// besides gpu::Shader; a shader without it draws with program 0 and no inputs.
struct ShaderInputs {
	static constexpr uint32_t semantic_count = 17;
	static constexpr uint32_t instance_model_matrix = 14;
	static constexpr uint32_t instance_picking_id = 16;

	ShaderInputs() {
		for (int8_t &location : input_locations)
			location = -1;
	}
	virtual ~ShaderInputs() = default;

	uint32_t program = 0;
	int8_t input_locations[semantic_count];
};

} // namespace vx::egl
