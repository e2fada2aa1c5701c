#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/gl/gl_render_target.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {
namespace {

RenderTarget *Gl(gpu::RenderTarget *target) { return static_cast<RenderTarget *>(target); }

// Every colour attachment point a target can name: a list of eight, so that targets with more than
// four colour textures draw into all of them.
constexpr GLenum draw_buffers[gpu::RenderTarget::max_color_textures] = {
    GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3,
    GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};

// What attaching the texture (or nothing, for null) makes the attachment point hold. A
// multisampled texture is a render buffer.
RenderTarget::Attached AttachmentOf(const gpu::Texture *texture) {
	if (!texture)
		return {};
	return {static_cast<const Texture *>(texture)->gl_name, texture->aa != gpu::Texture::NoAA};
}

// Attaches unless the point already holds it (known says whether held is what it holds).
void Attach(GLenum point, const RenderTarget::Attached &wanted, RenderTarget::Attached &held, bool known) {
	if (known && held == wanted)
		return;
	if (wanted.renderbuffer)
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, wanted.name);
	else
		glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, wanted.name, 0);
	held = wanted;
}

const char *IncompleteReason(GLenum status) {
	switch (status) {
	case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "RenderTarget: Incomplete attachment";
	case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "RenderTarget: Missing attachment";
	case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "RenderTarget: Incomplete draw buffer";
	case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "RenderTarget: Incomplete read buffer";
	case GL_FRAMEBUFFER_UNSUPPORTED: return "RenderTarget: Unsupported combination";
	case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
		return "RenderTarget: Incomplete multisample (make sure that all attachments are using the same "
		       "dimensions, bit depth and AA mode)";
	default: return nullptr;
	}
}

} // namespace

gpu::RenderTarget *Renderer::NewRenderTarget() { return new RenderTarget; }

bool Renderer::CreateRenderTarget(gpu::RenderTarget *target) {
	// True also when GL gave no name: the target then draws on frame buffer 0, where its
	// attachments fail inside GL.
	if (target && main_context && Gl(target)->fbo == 0) {
		glGenFramebuffers(1, &Gl(target)->fbo);
		Gl(target)->attachments_known = false;
	}
	return true;
}

void Renderer::FreeRenderTarget(gpu::RenderTarget *target) {
	// A closed renderer has no context to delete in; the name stays recorded.
	if (!target || !IsOpen() || !main_context || Gl(target)->fbo == 0)
		return;
	glDeleteFramebuffers(1, &Gl(target)->fbo);
	Gl(target)->fbo = 0;
	Gl(target)->attachments_known = false;
}

void Renderer::SetRenderTarget(gpu::RenderTarget *target) {
	if (!main_context) {
		render_target = target;
		return;
	}
	if (target) {
		RenderTarget &gl = *Gl(target);
		const uint32_t fbo = gl.fbo;
		if (bound_frame_buffer != fbo)
			glBindFramebuffer(GL_FRAMEBUFFER, fbo);
		bound_frame_buffer = fbo;
		// Attached again where a texture changed, so new textures take effect without any other
		// call. Without a frame buffer of its own the window's would be changed: nothing is kept.
		const uint32_t deletions = texture_deletions.load(std::memory_order_relaxed);
		const bool known = gl.attachments_known && gl.texture_deletions == deletions && fbo != 0;
		const uint32_t count = target->color_count;
		for (uint32_t i = 0; i < count; ++i)
			if (target->color_textures[i])
				Attach(GL_COLOR_ATTACHMENT0 + i, AttachmentOf(target->color_textures[i].get()), gl.colors[i], known);
		if (!known || gl.draw_buffer_count != count) {
			if (count > 0) {
				glDrawBuffers(GLsizei(count), draw_buffers);
				glReadBuffer(GL_COLOR_ATTACHMENT0);
			} else {
				glDrawBuffer(GL_NONE);
				glReadBuffer(GL_NONE);
			}
			gl.draw_buffer_count = count;
		}
		Attach(GL_DEPTH_ATTACHMENT, AttachmentOf(target->depth_texture.get()), gl.depth, known);
		if (!known) {
			// Points not attached above hold what they held: unknown from now on.
			for (uint32_t i = count; i < gpu::RenderTarget::max_color_textures; ++i)
				gl.colors[i] = {~0u, false};
			for (uint32_t i = 0; i < count; ++i)
				if (!target->color_textures[i])
					gl.colors[i] = {~0u, false};
		}
		gl.attachments_known = fbo != 0;
		gl.texture_deletions = deletions;
	} else {
		if (bound_frame_buffer != 0) {
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			glDrawBuffer(GL_BACK);
			glReadBuffer(GL_BACK);
		}
		bound_frame_buffer = 0;
	}
	render_target = target;
}

bool Renderer::CheckRenderTarget() {
	if (!main_context)
		return false;
	const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
	if (status == GL_FRAMEBUFFER_COMPLETE)
		return true;
	if (const char *reason = IncompleteReason(status))
		error(reason);
	else
		error(format("RenderTarget: OpenGL status %1").arg(uint32_t(status)).c_str());
	return false;
}

void Renderer::BlitRenderTarget(gpu::RenderTarget *source, gpu::RenderTarget *destination, const iRect &from,
                                const iRect &to, bool color, bool depth) {
	if (!source || !destination || !main_context)
		return;
	const uint32_t previous = bound_frame_buffer;
	// Incomplete targets only add their error lines; GL refuses the copy itself.
	SetRenderTarget(source);
	CheckRenderTarget();
	SetRenderTarget(destination);
	CheckRenderTarget();
	glBindFramebuffer(GL_READ_FRAMEBUFFER, Gl(source)->fbo);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Gl(destination)->fbo);
	const GLbitfield mask = (color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0);
	glBlitFramebuffer(from.sx, from.sy, from.ex, from.ey, to.sx, to.sy, to.ex, to.ey, mask,
	                  depth ? GL_NEAREST : GL_LINEAR);
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
	bound_frame_buffer = previous;
}

void Renderer::ReadRenderTargetColorPixels(gpu::RenderTarget *target, void *pixels, const iRect &rect) {
	// A target without its frame buffer (never created, or freed) would bind the window's.
	if (!target || !pixels || !main_context || !Gl(target)->fbo || rect.ex <= rect.sx || rect.ey <= rect.sy)
		return;
	const uint32_t previous = bound_frame_buffer;
	SetRenderTarget(target);
	glReadBuffer(GL_COLOR_ATTACHMENT0);
	// The read buffer is the frame buffer's own state: set again at the next bind.
	Gl(target)->attachments_known = false;
	glReadPixels(rect.sx, rect.sy, rect.ex - rect.sx, rect.ey - rect.sy, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
	bound_frame_buffer = previous;
}

} // namespace vx::egl
