/*
 * Builds GL programs from GLSL text and records the locations that draws and uniform uploads use
 * later. ConvertShader produces the two texts; ShaderCompiler::Compile compiles and links them,
 * stores the program in the Shader and looks up its vertex inputs, built-in uniforms and table
 * variables. FreeShader deletes the program but leaves the object. Success is told by Compile's
 * return value alone; it does not mark the shader ready.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"
#include "engine/renderer/shader_language/glsl_writer.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace vx::egl {
namespace {

// GL cuts longer messages to this size, the ending null included.
constexpr GLsizei info_log_size = 1024;

// An unchecked cast, for shaders known to come from NewShader. FreeShader may be given others and
// uses dynamic_cast instead.
Shader *Gl(gpu::Shader *shader) { return static_cast<Shader *>(shader); }

// Compiles one stage; on failure logs the info log and the numbered text.
GLuint CompileStage(GLenum kind, const char *text, const string &name, bool &ok) {
	const GLuint stage = glCreateShader(kind);
	glShaderSource(stage, 1, &text, nullptr);
	glCompileShader(stage);
	GLint status = 0;
	glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
	// ok is cleared here but never set, so one flag gathers the failures of both stages. The
	// failed stage is still returned, and Compile detaches and deletes it like a good one.
	if (status != 1) {
		char info[info_log_size] = {};
		glGetShaderInfoLog(stage, info_log_size, nullptr, info);
		const string details = string(info) + string("Source:\n\n") + NumberLines(text);
		error(format("GLSL shader '%1' compilation error").arg(name).c_str(), details.c_str());
		ok = false;
	}
	return stage;
}

// Fits a location into the small integer of its table. One that is too large counts as absent
// instead of wrapping: as int8_t, 127 is kept and 128 becomes -1.
template <class T> T Narrow(GLint location) {
	return location >= 0 && location <= std::numeric_limits<T>::max() ? T(location) : T(-1);
}

} // namespace

// Location 0 is a valid uniform, so a shader not yet compiled must hold -1 for its built-ins or
// the setters would take them as present.
Shader::Shader(const string &name) : gpu::Shader(name) {
	for (int16_t &location : builtin_locations)
		location = -1;
}

// Puts a number and a tab before each line so that a driver's message can be matched to the
// source. Numbers are padded with zeros to the width of the last one: in a text of 12 lines the
// third begins with 03. A \r\n pair, a lone \r and a lone \n each count as one line end.
string NumberLines(const char *text) {
	std::string source = text_or_empty(text);
	std::string uniform;
	uniform.reserve(source.size());
	for (size_t i = 0; i < source.size(); ++i)
		if (!(source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n'))
			uniform += source[i] == '\r' ? '\n' : source[i];
	std::vector<std::string> lines;
	size_t start = 0;
	// A line end that closes the text opens no further line: "a\n" is one line, while "a\n\nb" is
	// three with the middle one empty.
	while (start < uniform.size()) {
		const size_t end = uniform.find('\n', start);
		lines.push_back(uniform.substr(start, end == std::string::npos ? std::string::npos : end - start));
		start = end == std::string::npos ? uniform.size() : end + 1;
	}
	const int digits = int(std::to_string(lines.size()).size());
	std::string out;
	char number[32];
	for (size_t i = 0; i < lines.size(); ++i) {
		std::snprintf(number, sizeof(number), "%0*zu\t", digits, i + 1);
		out += number + lines[i] + "\n";
	}
	return string(out.c_str());
}

bool Renderer::ConvertShader(core::Shader &shader, string &vertex, string &pixel) {
	return ConvertShaderToGLSL(shader, vertex, pixel, glsl_profile);
}

gpu::Shader *Renderer::NewShader(const string &name) { return new Shader(name); }

void Renderer::FreeShader(gpu::Shader *shader) {
	if (!shader)
		return;
	// A freed shader draws no more, and its object may go next: it stops being the current one.
	if (shader == current_shader)
		SetShader(nullptr);
	shader->SetNotReady();
	// A shader made elsewhere owns its program.
	Shader *s = dynamic_cast<Shader *>(shader);
	if (!s)
		return;
	// Without a context the program went with it.
	if (s->program && main_context)
		glDeleteProgram(s->program);
	s->program = 0;
}

// Returns true only when both stages compiled and the program linked. The old program is deleted
// first, so after a failed link the shader has program 0, not its former one.
bool ShaderCompiler::Compile(gpu::Shader *gpu_shader, core::ShaderVariableTable *variables, const char *vertex,
                             const char *pixel) {
	if (!gpu_shader || !renderer->HasContext())
		return false;
	Shader *shader = Gl(gpu_shader);
	if (shader->program)
		glDeleteProgram(shader->program);
	shader->program = 0;

	bool ok = true;
	const GLuint stages[2] = {CompileStage(GL_VERTEX_SHADER, text_or_empty(vertex), shader->GetName(), ok),
	                          CompileStage(GL_FRAGMENT_SHADER, text_or_empty(pixel), shader->GetName(), ok)};
	// Linking is tried even after a failed stage. GL then refuses the link, and the same path
	// below logs it and deletes the program.
	GLuint program = glCreateProgram();
	for (GLuint stage : stages)
		glAttachShader(program, stage);
	glLinkProgram(program);
	// A linked program no longer needs its stage objects. Detaching comes first because GL keeps a
	// deleted shader alive for as long as it is attached.
	for (GLuint stage : stages) {
		glDetachShader(program, stage);
		glDeleteShader(stage);
	}
	GLint linked = 0;
	glGetProgramiv(program, GL_LINK_STATUS, &linked);
	if (linked != GL_TRUE) {
		char info[info_log_size] = {};
		glGetProgramInfoLog(program, info_log_size, nullptr, info);
		error(format("GLSL shader '%1' link error").arg(shader->GetName()).c_str(), info);
		glDeleteProgram(program);
		program = 0;
		ok = false;
	}
	shader->program = program;

	// Looked up without making the program current: a background compilation leaves the caller's
	// current program alone.
	for (uint32_t i = 0; i < vertex_input_count; ++i)
		shader->input_locations[i] = program ? Narrow<int8_t>(glGetAttribLocation(program, vertex_inputs[i].name)) : -1;
	for (uint32_t i = 0; i < builtin_uniform_count; ++i)
		shader->builtin_locations[i] =
		    program ? Narrow<int16_t>(glGetUniformLocation(program, builtin_uniforms[i].name)) : -1;

	// Both tables take the variable count even when there is no program, with locations of -1,
	// because SetShaderVariables compares its count with their sizes.
	shader->variables = variables;
	const uint32_t count = variables ? variables->variables.size() : 0;
	shader->values.assign(count, gpu::ShaderValue());
	shader->variable_locations.assign(count, -1);
	for (uint32_t i = 0; i < count; ++i) {
		const core::ShaderVariable *variable = variables->variables[i];
		if (program)
			shader->variable_locations[i] = Narrow<int16_t>(glGetUniformLocation(program, variable->name.c_str()));
		// Texture defaults name files; loading them is the renderer base's, so only the
		// components are taken here.
		if (variable->value)
			for (int c = 0; c < 4; ++c)
				shader->values[i].components[c] = variable->value->GetComponents()[c];
	}
	return ok;
}

} // namespace vx::egl
