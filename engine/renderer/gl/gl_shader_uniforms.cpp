/*
 * Sends uniform values to the program of current_program, either one variable at a time through a
 * handle or a whole list in one call. GetShaderVariable and GetShaderBuiltin turn a name or an
 * index into a handle, and the setters pass its location to glUniform*. A location has meaning in
 * its own program alone, so a handle must be used while the program it was looked up in is
 * current. Location -1 means that the program has no such uniform, and nothing is sent. Matrices
 * are reordered on the way, and textures are bound to a unit whose number becomes the uniform's
 * value.
 */
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vx::egl {
namespace {

// The largest uniform array the generated GLSL declares is 48; the scratch space on the stack
// holds a little more and longer requests send only that many.
constexpr uint32_t max_matrices = 64;

// The elements lie row by row in e, while GL, told not to transpose, reads columns: the first
// column is e[0], e[3], e[6].
void ToGl(const Matrix3 &m, float *out) {
	const float *e = m.e;
	const float gl[9] = {e[0], e[3], e[6], e[1], e[4], e[7], e[2], e[5], e[8]};
	std::copy(gl, gl + 9, out);
}

// Three rows of four are read and the bottom row 0 0 0 1 is added here, so the last column e[3],
// e[7], e[11] lands in out[12] to out[14].
void ToGl(const Matrix4 &m, float *out) {
	const float *e = m.e;
	const float gl[16] = {e[0], e[4], e[8], 0, e[1], e[5], e[9], 0, e[2], e[6], e[10], 0, e[3], e[7], e[11], 1};
	std::copy(gl, gl + 16, out);
}

// The bottom row comes from the matrix itself, as a projection needs. Row 1, column 3 is m.e[7]
// and goes to out[13].
void ToGl(const Matrix44 &m, float *out) {
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			out[c * 4 + r] = m.e[r * 4 + c];
}

template <class M> void SendMatrices(GLint location, const M *values, uint32_t count) {
	if (location < 0 || !values || count == 0)
		return;
	// Floats per matrix in GL's form, not in ours: a Matrix4 also takes 16, since ToGl adds its
	// bottom row. The type is told by its size, so another matrix type as large as Matrix3 would
	// be sent as 3 × 3.
	constexpr uint32_t size = sizeof(M) == sizeof(Matrix3) ? 9 : 16;
	count = std::min(count, max_matrices);
	// Sized for the widest case, 64 × 16 = 1024 floats. Matrices of 3 × 3 are packed nine floats
	// apart, without padding, as glUniformMatrix3fv reads them.
	float scratch[max_matrices * 16];
	for (uint32_t i = 0; i < count; ++i)
		ToGl(values[i], scratch + i * size);
	if constexpr (sizeof(M) == sizeof(Matrix3))
		glUniformMatrix3fv(location, GLsizei(count), GL_FALSE, scratch);
	else
		glUniformMatrix4fv(location, GLsizei(count), GL_FALSE, scratch);
}

// The count is in array elements, not in components: SetShaderFloat3 with a count of 2 reads six
// floats from values.
template <class T>
void Send(void (*call)(GLint, GLsizei, const T *), const gpu::ShaderVariable &handle, const T *values, uint32_t count) {
	if (handle.location >= 0 && values && count > 0)
		call(handle.location, GLsizei(count), values);
}

} // namespace

// Searches the current program's variable table by name, and the first match wins. The handle
// carries the table index besides the location because SetShaderTexture finds the sampler state by
// it.
gpu::ShaderVariable Renderer::GetShaderVariable(const char *name) {
	gpu::ShaderVariable handle;
	handle.named = true;
	Shader *shader = current_program;
	if (!shader || !shader->variables || !name)
		return handle;
	const auto &variables = shader->variables->variables;
	// The index is kept in 16 bits, so entries from 32767 on are not searched.
	for (uint32_t i = 0; i < variables.size() && i < uint32_t(INT16_MAX); ++i)
		if (variables[i]->name == name) {
			handle.index = int16_t(i);
			// A variable found in the table may still have location -1, as when the GLSL compiler
			// dropped the uniform because the shader does not use it.
			handle.location = i < shader->variable_locations.size() ? shader->variable_locations[i] : -1;
			break;
		}
	return handle;
}

// Built-ins have no entry in the variable table, so neither named nor index is set, and an index
// past builtin_uniform_count returns the handle as constructed.
gpu::ShaderVariable Renderer::GetShaderBuiltin(uint32_t index) {
	gpu::ShaderVariable handle;
	Shader *shader = current_program;
	if (shader && index < builtin_uniform_count)
		handle.location = shader->builtin_locations[index];
	return handle;
}

// The handle setters send only while one of our programs is current, which needs a context.
void Renderer::SetShaderInt(const gpu::ShaderVariable &h, const int32_t *v, uint32_t n) {
	if (current_program)
		Send<GLint>(glUniform1iv, h, v, n);
}
void Renderer::SetShaderInt2(const gpu::ShaderVariable &h, const int32_t *v, uint32_t n) {
	if (current_program)
		Send<GLint>(glUniform2iv, h, v, n);
}
void Renderer::SetShaderInt3(const gpu::ShaderVariable &h, const int32_t *v, uint32_t n) {
	if (current_program)
		Send<GLint>(glUniform3iv, h, v, n);
}
void Renderer::SetShaderInt4(const gpu::ShaderVariable &h, const int32_t *v, uint32_t n) {
	if (current_program)
		Send<GLint>(glUniform4iv, h, v, n);
}
void Renderer::SetShaderUnsigned(const gpu::ShaderVariable &h, const uint32_t *v, uint32_t n) {
	if (current_program)
		Send<GLuint>(glUniform1uiv, h, v, n);
}
void Renderer::SetShaderUnsigned2(const gpu::ShaderVariable &h, const uint32_t *v, uint32_t n) {
	if (current_program)
		Send<GLuint>(glUniform2uiv, h, v, n);
}
void Renderer::SetShaderUnsigned3(const gpu::ShaderVariable &h, const uint32_t *v, uint32_t n) {
	if (current_program)
		Send<GLuint>(glUniform3uiv, h, v, n);
}
void Renderer::SetShaderUnsigned4(const gpu::ShaderVariable &h, const uint32_t *v, uint32_t n) {
	if (current_program)
		Send<GLuint>(glUniform4uiv, h, v, n);
}
void Renderer::SetShaderFloat(const gpu::ShaderVariable &h, const float *v, uint32_t n) {
	if (current_program)
		Send<GLfloat>(glUniform1fv, h, v, n);
}
void Renderer::SetShaderFloat2(const gpu::ShaderVariable &h, const float *v, uint32_t n) {
	if (current_program)
		Send<GLfloat>(glUniform2fv, h, v, n);
}
void Renderer::SetShaderFloat3(const gpu::ShaderVariable &h, const float *v, uint32_t n) {
	if (current_program)
		Send<GLfloat>(glUniform3fv, h, v, n);
}
void Renderer::SetShaderFloat4(const gpu::ShaderVariable &h, const float *v, uint32_t n) {
	if (current_program)
		Send<GLfloat>(glUniform4fv, h, v, n);
}

// The matrix setters go past Send because their values must be reordered first; SendMatrices makes
// the same checks of location, pointer and count.
void Renderer::SetShaderMatrix3(const gpu::ShaderVariable &h, const Matrix3 *v, uint32_t n) {
	if (current_program)
		SendMatrices(h.location, v, n);
}
void Renderer::SetShaderMatrix4(const gpu::ShaderVariable &h, const Matrix4 *v, uint32_t n) {
	if (current_program)
		SendMatrices(h.location, v, n);
}
void Renderer::SetShaderMatrix44(const gpu::ShaderVariable &h, const Matrix44 *v, uint32_t n) {
	if (current_program)
		SendMatrices(h.location, v, n);
}

void Renderer::SetShaderTexture(const gpu::ShaderVariable &handle, gpu::Texture *texture) {
	if (handle.location < 0 || !current_program)
		return;
	core::SamplerState sampler;
	Shader *shader = current_program;
	// A handle of another program may point past this table.
	if (handle.named && shader && shader->variables && handle.index >= 0 &&
	    uint32_t(handle.index) < shader->variables->variables.size())
		sampler = shader->variables->variables[uint32_t(handle.index)]->sampler;
	// A null texture does not skip the upload: the uniform is then set to unit 0.
	const uint32_t unit = texture ? BindTextureUnit(texture, sampler) : 0;
	glUniform1i(handle.location, GLint(unit));
}

// Value i belongs to variable i of the shader's table. A count that differs from either table
// sends nothing at all, since a list made for another shader would put values into the wrong
// uniforms.
void Renderer::SetShaderVariables(const gpu::ShaderValue *values, uint32_t count) {
	Shader *shader = current_program;
	if (!shader || !shader->variables || !values || shader->variables->variables.size() != count ||
	    shader->variable_locations.size() != count)
		return;
	for (uint32_t i = 0; i < count; ++i) {
		const GLint location = shader->variable_locations[i];
		if (location < 0)
			continue;
		const core::ShaderVariable *variable = shader->variables->variables[i];
		const uint32_t *words = values[i].components;
		// The components are raw 32-bit words, and the variable's type decides how they are read.
		// Copying the bytes gives the float view without a conversion: the word 0x3F800000 becomes
		// 1.0f, where a cast would give 1065353216.
		float floats[4];
		std::memcpy(floats, words, sizeof(floats));
		switch (variable->type) {
		case core::ShaderInt: glUniform1i(location, GLint(words[0])); break;
		case core::ShaderUInt: glUniform1uiv(location, 1, words); break;
		case core::ShaderFloat: glUniform1fv(location, 1, floats); break;
		case core::ShaderVector2: glUniform2fv(location, 1, floats); break;
		case core::ShaderVector3: glUniform3fv(location, 1, floats); break;
		case core::ShaderVector4: glUniform4fv(location, 1, floats); break;
		case core::ShaderTexture2D:
		case core::ShaderTexture3D:
		case core::ShaderTextureCube:
		case core::ShaderTextureShadow:
			// Without a texture the uniform keeps the unit it had, unlike in SetShaderTexture,
			// which sends 0.
			if (values[i].texture)
				glUniform1i(location, GLint(BindTextureUnit(values[i].texture, variable->sampler)));
			break;
		default: break;
		}
	}
}

} // namespace vx::egl
