#pragma once

#include "engine/renderer/gl/gl_shader_inputs.h"
#include "engine/renderer/light_fade.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/shader_compiler.h"
#include "engine/renderer/shader_language/glsl_builtins.h"

#include <cstdint>
#include <vector>

namespace vx::egl {

class Renderer;

// The generated inputs are the vertex semantics, in order.
static_assert(vertex_input_count == ShaderInputs::semantic_count);

// A GL program with the locations looked up once at link time, so that drawing never looks a
// name up. Program 0 and every location -1 until a compilation succeeds. The program and the
// input locations (index = vertex input of the generated GLSL) are what drawing reads.
class Shader : public gpu::Shader, public ShaderInputs {
public:
	explicit Shader(const string &name);

	// Index = built-in uniform.
	int16_t builtin_locations[builtin_uniform_count];
	// Index = variable of the table.
	std::vector<int16_t> variable_locations;
};

// Compiles the generated GLSL into the GPU program on the thread that owns the main context.
class ShaderCompiler : public gpu::IShaderCompiler {
public:
	explicit ShaderCompiler(Renderer *renderer) : renderer(renderer) {}
	bool Compile(gpu::Shader *shader, core::ShaderVariableTable *variables, const char *vertex,
	             const char *pixel) override;

private:
	Renderer *renderer;
};

// The text with each line numbered from 1, the numbers padded with zeros to the line count's
// digits and followed by a tab: the source listing of a compilation error.
string NumberLines(const char *text);

using gpu::LightFade;

} // namespace vx::egl
