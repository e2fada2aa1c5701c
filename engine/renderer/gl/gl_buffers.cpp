#include "engine/foundation/log.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/debug_output.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <cstdint>

namespace vx::egl {
namespace {

Buffer *Gl(gpu::Buffer *buffer) { return static_cast<Buffer *>(buffer); }

} // namespace

gpu::Buffer *Renderer::NewBuffer() { return new Buffer; }

void Renderer::BindBuffer(Buffer *buffer) {
	glBindBuffer(buffer->gl_target, buffer->gl_name);
	if (buffer->gl_target == GL_ELEMENT_ARRAY_BUFFER)
		bound_index_buffer = buffer->gl_name ? buffer : nullptr;
}

uint64_t Renderer::GetBufferSize(gpu::Buffer *buffer) { return buffer ? Gl(buffer)->size : 0; }

bool Renderer::CreateBuffer(gpu::Buffer *buffer, const void *data, size_t size, gpu::Buffer::Type type,
                            gpu::Buffer::Usage usage) {
	if (!buffer || !main_context)
		return false;
	Buffer *b = Gl(buffer);
	const uint32_t old_target = b->gl_target;
	if (type == gpu::Buffer::Index)
		b->gl_target = GL_ELEMENT_ARRAY_BUFFER;
	else if (type == gpu::Buffer::Vertex)
		b->gl_target = GL_ARRAY_BUFFER;
	if (usage == gpu::Buffer::Static)
		b->gl_usage = GL_STATIC_DRAW;
	else if (usage == gpu::Buffer::Dynamic)
		b->gl_usage = GL_STREAM_DRAW;
	// A bad type or usage with none remembered, or a size GL cannot address, makes no buffer.
	if (!b->gl_target || !b->gl_usage || size > size_t(PTRDIFF_MAX)) {
		FreeBuffer(b);
		error("Failed to create buffer", "bad type, usage or size");
		return false;
	}
	// A buffer made again for the same target keeps its GL name: new storage replaces the old
	// one (which GL keeps while drawings queued before still read it), without a delete and a new
	// name every frame for buffers streamed that way.
	if (!b->gl_name || b->gl_target != old_target) {
		FreeBuffer(b);
		GLuint name = 0;
		glGenBuffers(1, &name);
		if (!name)
			return false;
		b->gl_name = name;
	}
	b->size = 0;
	ClearGlErrors();
	BindBuffer(b);
	glBufferData(b->gl_target, GLsizeiptr(size), data, b->gl_usage);
	if (glGetError() != GL_NO_ERROR) {
		// Out of memory: nothing usable was made.
		error("Failed to create buffer", "OpenGL refused the storage");
		FreeBuffer(b);
		return false;
	}
	b->size = size;
	return true;
}

void *Renderer::MapBuffer(gpu::Buffer *buffer) {
	if (!buffer || !main_context || !Gl(buffer)->gl_name)
		return nullptr;
	Buffer *b = Gl(buffer);
	BindBuffer(b);
	glBufferData(b->gl_target, GLsizeiptr(b->size), nullptr, b->gl_usage);
	return glMapBuffer(b->gl_target, GL_WRITE_ONLY);
}

void Renderer::UnmapBuffer(gpu::Buffer *buffer) {
	if (!buffer || !main_context || !Gl(buffer)->gl_name)
		return;
	Buffer *b = Gl(buffer);
	// Bound first: drawing may have bound another buffer to the target since the map.
	BindBuffer(b);
	glUnmapBuffer(b->gl_target);
}

bool Renderer::UpdateBuffer(gpu::Buffer *buffer, const void *data, size_t offset, size_t size) {
	if (!buffer || !main_context)
		return false;
	Buffer *b = Gl(buffer);
	if (size == 0)
		return true;
	// A range outside the storage writes nothing, so it is no success.
	if (!b->gl_name || !data || offset > b->size || size > b->size - offset)
		return false;
	BindBuffer(b);
	glBufferSubData(b->gl_target, GLintptr(offset), GLsizeiptr(size), data);
	return true;
}

void Renderer::FreeBuffer(gpu::Buffer *buffer) {
	if (!buffer)
		return;
	Buffer *b = Gl(buffer);
	// Without a context its GL objects are already gone.
	if (b->gl_name && main_context)
		glDeleteBuffers(1, &b->gl_name);
	// Deleting the bound index buffer leaves none bound, and deleting the buffer the arrays read
	// unhooks them.
	if (b == bound_index_buffer)
		bound_index_buffer = nullptr;
	if (b->gl_name && b->gl_name == fed_arrays.gl_name)
		fed_arrays.gl_name = 0;
	b->gl_name = 0;
	b->size = 0;
}

} // namespace vx::egl
