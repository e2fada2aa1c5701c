#pragma once

#include "engine/renderer/shader.h"

namespace vx::gpu {

// Turns the two GLSL texts of a program into a back-end program; runs on the rendering worker.
class IShaderCompiler {
public:
	virtual ~IShaderCompiler() = default;
	// True when both stages compiled and the program linked.
	virtual bool Compile(Shader *shader, core::ShaderVariableTable *variables, const char *vertex,
	                     const char *pixel) = 0;
};

} // namespace vx::gpu
