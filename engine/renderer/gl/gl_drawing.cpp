#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <cstring>

namespace vx::egl {
namespace {

// Half floats are stored as 32-bit floats by this back end.
GLenum GlType(uint32_t type) {
	constexpr GLenum types[gpu::ValueLast] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
	                                          GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT, GL_FLOAT};
	return type < gpu::ValueLast ? types[type] : 0;
}

GLenum GlPrimitive(gpu::PrimitiveType primitive) {
	return primitive == gpu::PrimitiveLine ? GL_LINES : primitive == gpu::PrimitiveTriangle ? GL_TRIANGLES : 0;
}

GLuint GlName(gpu::Buffer *buffer) { return buffer ? static_cast<Buffer *>(buffer)->gl_name : 0; }

const ShaderInputs *InputsOf(gpu::Shader *shader) { return dynamic_cast<const ShaderInputs *>(shader); }

} // namespace

void Renderer::SetIndexSource(gpu::Buffer *buffer) {
	if (!main_context)
		return;
	// The vertex array holds it already (every binding of an index buffer goes through here or
	// BindBuffer, and freeing one forgets it).
	if (buffer && buffer == bound_index_buffer)
		return;
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GlName(buffer));
	bound_index_buffer = GlName(buffer) ? static_cast<Buffer *>(buffer) : nullptr;
}

bool Renderer::IndexRangeFits(const char *operation, uint32_t first, uint32_t count, gpu::ValueType type) {
	// first + count <= size / type size, without a division at every draw; in 64 bits neither
	// the sum nor the product can overflow (at most 2^33 indices of 4 bytes).
	const uint64_t end = uint64_t(first) + count;
	const uint64_t bytes = bound_index_buffer ? bound_index_buffer->size : 0;
	const uint64_t type_size = gpu::GetValueTypeSize(type);
	if (end * type_size <= bytes)
		return true;
	const uint64_t held = type_size ? bytes / type_size : 0;
	error(
	    format("%1: indices %2 to %3 lie past the end of the index buffer").arg(operation).arg(first).arg(end).c_str(),
	    format("The index buffer holds %1 indices").arg(held).c_str());
	return false;
}

void Renderer::ForgetDrawSources() {
	bound_index_buffer = nullptr;
	fed_arrays.gl_name = 0;
	arrays_unsure = true;
}

void Renderer::SetVertexSource(gpu::Buffer *buffer, const gpu::VertexLayout &layout) {
	if (!main_context)
		return;
	// Without a buffer or a shader nothing is fed: every array is switched off.
	const ShaderInputs *inputs = buffer ? current_inputs : nullptr;
	// Fed from this buffer with this layout for these locations last: the arrays hold it already.
	const uint32_t name = GlName(buffer);
	if (name && inputs && name == fed_arrays.gl_name && std::memcmp(&layout, &fed_arrays.layout, sizeof(layout)) == 0 &&
	    std::memcmp(inputs->input_locations, fed_arrays.locations, sizeof(fed_arrays.locations)) == 0)
		return;
	fed_arrays.gl_name = inputs ? name : 0;
	if (fed_arrays.gl_name) {
		std::memcpy(&fed_arrays.layout, &layout, sizeof(layout));
		std::memcpy(fed_arrays.locations, inputs->input_locations, sizeof(fed_arrays.locations));
	}
	glBindBuffer(GL_ARRAY_BUFFER, name);
	uint32_t used = 0;
	if (inputs) {
		uintptr_t offset = 0;
		const uint32_t count = layout.GetAttributeCount();
		for (uint32_t i = 0; i < count; ++i) {
			// A hand-made layout may hold any byte; only real semantics and locations are fed.
			const uint32_t semantic = layout.GetSemantic(i);
			const int8_t location = semantic < ShaderInputs::semantic_count ? inputs->input_locations[semantic] : -1;
			if (location >= 0 && location < 32) {
				glVertexAttribPointer(GLuint(location), layout.GetCount(i), GlType(layout.GetType(i)),
				                      layout.IsNormalized(i) ? GL_TRUE : GL_FALSE, layout.stride,
				                      reinterpret_cast<const void *>(offset));
				used |= 1u << location;
			}
			offset += gpu::GetAttributeSize(layout.attributes[i].format);
		}
	}
	// Arrays switched by other code since are enabled again.
	const uint32_t enable = arrays_unsure ? used : used & ~enabled_attributes;
	const uint32_t disable = enabled_attributes & ~used;
	for (uint32_t n = 0; (enable | disable) >> n; ++n) {
		const uint32_t bit = 1u << n;
		if (disable & bit)
			glDisableVertexAttribArray(n);
		else if (enable & bit)
			glEnableVertexAttribArray(n);
	}
	enabled_attributes = used;
	arrays_unsure = false;
}

bool Renderer::SetShader(gpu::Shader *shader) {
	current_shader = shader;
	current_inputs = InputsOf(shader);
	// Without a context its uniforms cannot be written.
	current_program = main_context ? dynamic_cast<Shader *>(shader) : nullptr;
	if (main_context)
		glUseProgram(current_inputs ? current_inputs->program : 0);
	return shader && shader->IsReady();
}

void Renderer::DrawIndexed(gpu::PrimitiveType primitive, uint32_t index_count, gpu::ValueType index_type,
                           uint32_t first_index) {
	if (!main_context || !GlPrimitive(primitive) || !GlType(index_type))
		return;
	if (!IndexRangeFits("DrawIndexed", first_index, index_count, index_type))
		return;
	const uintptr_t offset = uintptr_t(first_index) * gpu::GetValueTypeSize(index_type);
	glDrawElements(GlPrimitive(primitive), GLsizei(index_count), GlType(index_type),
	               reinterpret_cast<const void *>(offset));
}

void Renderer::DrawIndexedInstanced(uint32_t instance_count, gpu::Buffer *instance_buffer, gpu::PrimitiveType primitive,
                                    uint32_t index_count, gpu::ValueType index_type) {
	const ShaderInputs *inputs = current_inputs;
	if (!main_context || !inputs || !instance_buffer || !GlPrimitive(primitive) || !GlType(index_type))
		return;
	const int8_t matrix = inputs->input_locations[ShaderInputs::instance_model_matrix];
	if (matrix < 0 || matrix > 28)
		return;
	int8_t picking = inputs->input_locations[ShaderInputs::instance_picking_id];
	if (picking > 31)
		picking = -1;
	constexpr GLsizei stride = 80;
	if (!IndexRangeFits("DrawIndexedInstanced", 0, index_count, index_type))
		return;
	if (uint64_t(instance_count) * stride > static_cast<Buffer *>(instance_buffer)->size) {
		error(format("DrawIndexedInstanced: %1 instances lie past the end of the instance buffer")
		          .arg(instance_count)
		          .c_str(),
		      format("The instance buffer holds %1 bytes").arg(static_cast<Buffer *>(instance_buffer)->size).c_str());
		return;
	}
	auto feed = [](GLuint location, uintptr_t offset) {
		glEnableVertexAttribArray(location);
		glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(offset));
		glVertexAttribDivisor(location, 1);
	};
	auto unfeed = [](GLuint location) {
		glDisableVertexAttribArray(location);
		glVertexAttribDivisor(location, 0);
	};
	glBindBuffer(GL_ARRAY_BUFFER, GlName(instance_buffer));
	// The instance arrays may take locations the vertex source fed.
	fed_arrays.gl_name = 0;
	for (GLuint i = 0; i < 4; ++i)
		feed(GLuint(matrix) + i, 16 * i);
	if (picking >= 0)
		feed(GLuint(picking), 64);
	glDrawElementsInstanced(GlPrimitive(primitive), GLsizei(index_count), GlType(index_type), nullptr,
	                        GLsizei(instance_count));
	uint32_t fed = 15u << matrix;
	for (GLuint i = 0; i < 4; ++i)
		unfeed(GLuint(matrix) + i);
	if (picking >= 0) {
		unfeed(GLuint(picking));
		fed |= 1u << picking;
	}
	// The vertex source enables these arrays again when its layout feeds them.
	enabled_attributes &= ~fed;
}

void Renderer::ReleaseBuiltinState() {
	ForgetDrawSources();
	current_shader = nullptr;
	current_inputs = nullptr;
	current_program = nullptr;
	enabled_attributes = 0;
	ResetTextureUnits(0);
}

} // namespace vx::egl
