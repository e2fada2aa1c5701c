#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/string.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/debug_output.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"
#include "engine/renderer/texture_picture_format.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <cstring>
#include <memory>

namespace vx::egl {
namespace {

Texture *Gl(gpu::Texture *texture) { return static_cast<Texture *>(texture); }
const Texture *Gl(const gpu::Texture *texture) { return static_cast<const Texture *>(texture); }

struct FormatRow {
	GLenum internal_format, pixel_format, pixel_type;
};

FormatRow FormatRowOf(uint32_t format) {
	constexpr FormatRow rows[gpu::Texture::InvalidFormat] = {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
	                                                         {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
	                                                         {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
	                                                         {GL_RGBA16F, GL_RGBA, GL_FLOAT},
	                                                         {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
	                                                         {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT},
	                                                         {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
	                                                         {GL_R16, GL_RED, GL_UNSIGNED_SHORT}};
	return format < gpu::Texture::InvalidFormat ? rows[format] : FormatRow{0, 0, 0};
}

// A resolve copies depth only between images of one size of depth. GL sizes an unsized depth
// texture by the type of its pixels (32 bits for unsigned ints and floats) but an unsized
// multi-sample image as it likes (24 bits on llvmpipe): the multi-sample one is sized to match.
GLenum MultisampleFormat(const FormatRow &row) {
	if (row.internal_format != GL_DEPTH_COMPONENT)
		return row.internal_format;
	return row.pixel_type == GL_FLOAT ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT32;
}

GLsizei SampleCount(uint32_t aa) {
	constexpr GLsizei samples[gpu::Texture::AALast] = {0, 2, 4, 8, 16};
	return aa < gpu::Texture::AALast ? samples[aa] : 0;
}

bool IsPowerOfTwo(uint32_t value) { return value != 0 && value == (value & (~value + 1)); }

const char *TargetName(uint32_t target) {
	return target == GL_TEXTURE_CUBE_MAP ? "a cube map" : target == GL_TEXTURE_3D ? "a volume texture" : nullptr;
}

// Whether the texture is a 2-D one. GL refuses to bind a cube map or a volume to GL_TEXTURE_2D,
// and the calls after the bind would then change whichever 2-D texture was bound last: those are
// refused with one line naming the operation.
bool Is2D(const Texture &texture, const char *operation) {
	if (texture.gl_target == GL_TEXTURE_2D)
		return true;
	if (const char *kind = TargetName(texture.gl_target))
		error(vx::format("Cannot %1 texture '%2', it is %3").arg(operation).arg(texture.GetName()).arg(kind).c_str());
	return false;
}

// The bytes a blit of width × height pixels at (x, y) reads from the data, or 0 when the blit is
// refused: it does not fit the texture, or the data does not hold its pixels.
uint64_t BlitBytes(const Texture &texture, uint64_t size, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
	// Nothing to write into: no storage yet, or a render buffer.
	if (!texture.gl_name || texture.aa != gpu::Texture::NoAA || width == 0 || height == 0)
		return 0;
	if (!Is2D(texture, "blit into"))
		return 0;
	if (x >= texture.width || y >= texture.height)
		return 0;
	if (uint64_t(x) + width > texture.width || uint64_t(y) + height > texture.height) {
		debug("BlitTexture error: region outside of the texture bound");
		return 0;
	}
	// GL reads texels in the upload's own format and type, which a texture loaded from a file may
	// have without any engine format.
	const uint32_t texel = ClientTexelBytes(texture.pixel_format, texture.pixel_type);
	if (texel == 0) {
		error(vx::format("Cannot blit into texture '%1', its format takes no uncompressed pixels")
		          .arg(texture.GetName())
		          .c_str());
		return 0;
	}
	const uint64_t bytes = uint64_t(texel) * width * height;
	if (size < bytes) {
		debug("BlitTexture error: not enough data provided");
		return 0;
	}
	return bytes;
}

// The pixels into level 0 of the texture bound on GL_TEXTURE_2D, and its mipmaps again.
void Upload(const Texture &texture, const void *data, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
	glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(width), GLsizei(height), texture.pixel_format,
	                texture.pixel_type, data);
	if (texture.flags & gpu::Texture::FlagMipmaps)
		glGenerateMipmap(GL_TEXTURE_2D);
}

// The worker half of a background blit; it owns a copy of the pixels unless told not to.
struct BackgroundUpload {
	shared_ptr<gpu::Texture> texture;
	const void *data;
	std::unique_ptr<uint8_t[]> copy;
	uint32_t width, height, x, y;
};

void RunBackgroundUpload(BackgroundUpload *upload) {
	Texture *texture = Gl(upload->texture.get());
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, texture->gl_name);
	Upload(*texture, upload->data, upload->width, upload->height, upload->x, upload->y);
	glBindTexture(GL_TEXTURE_2D, 0);
	// The pixels are in before anyone sees the texture ready.
	glFinish();
	texture->rebind.store(true);
	texture->SetReady();
}

void DeleteBackgroundUpload(BackgroundUpload *upload) { delete upload; }

// Runs the upload and frees it with the stored call.
struct BackgroundUploadCall : stored_call_rval<void> {
	explicit BackgroundUploadCall(BackgroundUpload *upload) : upload(upload) {}
	~BackgroundUploadCall() override { DeleteBackgroundUpload(upload); }
	void Run() override {
		detail::complete_with(future, [this] { RunBackgroundUpload(upload); });
	}
	BackgroundUpload *upload;
};

} // namespace

uint32_t ClientTexelBytes(uint32_t pixel_format, uint32_t pixel_type) {
	switch (pixel_type) {
	case GL_UNSIGNED_SHORT_5_6_5:
	case GL_UNSIGNED_SHORT_4_4_4_4: return 2;
	case GL_UNSIGNED_INT_2_10_10_10_REV: return 4;
	default: break;
	}
	uint32_t channels = 0;
	switch (pixel_format) {
	case GL_RED:
	case GL_DEPTH_COMPONENT: channels = 1; break;
	case GL_RGB:
	case GL_BGR: channels = 3; break;
	case GL_RGBA:
	case GL_BGRA: channels = 4; break;
	default: return 0;
	}
	switch (pixel_type) {
	case GL_UNSIGNED_BYTE: return channels;
	case GL_UNSIGNED_SHORT:
	case GL_HALF_FLOAT: return channels * 2;
	case GL_UNSIGNED_INT:
	case GL_FLOAT: return channels * 4;
	default: return 0;
	}
}

void Renderer::BindForWork(Texture *texture, uint32_t target) {
	// A unit no sampler is ever given: work that falls between a draw's uniform uploads and the
	// draw (a task run while the worker waits) leaves the draw's textures bound. The work may
	// change the texture's sampling parameters, so its units bind it afresh.
	glActiveTexture(GL_TEXTURE0 + texture_work_unit);
	glBindTexture(target, texture->gl_name);
	texture->rebind.store(false);
	DropTextureUnits(texture);
}

gpu::Texture *Renderer::NewTexture(const char *name) { return new Texture(string(text_or_empty(name))); }

bool Renderer::CreateTexture(gpu::Texture *texture, const void *data, uint64_t size, int32_t width, int32_t height,
                             gpu::Texture::Format format, gpu::Texture::AA aa, gpu::Texture::Usage usage,
                             bool mipmaps) {
	if (!texture)
		return false;
	Texture *t = Gl(texture);
	FreeTexture(t);
	if (!main_context)
		return false;
	// Sides the texture record cannot hold are refused as GL refuses those past its limits, and
	// never recorded: a wrapped size would mislead every later blit and capture.
	if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
		error(vx::format("Cannot create texture '%1', OpenGL refused its storage").arg(t->GetName()).c_str());
		return false;
	}
	t->width = uint16_t(width);
	t->height = uint16_t(height);
	t->format = format;
	t->aa = aa;
	t->flags = uint8_t((usage & gpu::Texture::IsRenderTarget) ? gpu::Texture::FlagRenderTarget : 0);
	if (!epoxy_has_gl_extension("GL_ARB_framebuffer_object") && epoxy_gl_version() < 30)
		t->aa = gpu::Texture::NoAA;
	bool make_mipmaps = mipmaps && t->aa == gpu::Texture::NoAA && !(t->flags & gpu::Texture::FlagRenderTarget);
	if (!(IsPowerOfTwo(uint32_t(width)) && IsPowerOfTwo(uint32_t(height))))
		make_mipmaps = make_mipmaps && non_power_of_two_level == 2;
	const FormatRow row = FormatRowOf(format);
	if (row.internal_format == 0) {
		error(vx::format("Cannot create texture '%1', invalid format").arg(t->GetName()).c_str());
		return false;
	}
	// GL would read a whole level from the data.
	if (data && size < uint64_t(gpu::GetTexelSize(format)) * uint64_t(width) * uint64_t(height)) {
		error(vx::format("Cannot create texture '%1', not enough data provided").arg(t->GetName()).c_str());
		return false;
	}
	ClearGlErrors();
	if (t->aa == gpu::Texture::NoAA) {
		GLuint name = 0;
		glGenTextures(1, &name);
		if (!name)
			return false;
		t->gl_name = name;
		t->gl_target = GL_TEXTURE_2D;
		BindForWork(t, GL_TEXTURE_2D);
		glTexImage2D(GL_TEXTURE_2D, 0, GLint(row.internal_format), width, height, 0, row.pixel_format, row.pixel_type,
		             data);
	} else {
		GLuint name = 0;
		glGenRenderbuffers(1, &name);
		if (!name)
			return false;
		t->gl_name = name;
		// More samples than the context supports would make no storage at all.
		GLint max_samples = 0;
		glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
		const GLsizei samples = SampleCount(t->aa) < max_samples ? SampleCount(t->aa) : max_samples;
		glBindRenderbuffer(GL_RENDERBUFFER, name);
		glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, MultisampleFormat(row), width, height);
	}
	if (make_mipmaps)
		glGenerateMipmap(GL_TEXTURE_2D);
	if (glGetError() != GL_NO_ERROR) {
		// GL made no usable storage (a size past its limits, memory): the texture is no success.
		error(vx::format("Cannot create texture '%1', OpenGL refused its storage").arg(t->GetName()).c_str());
		FreeTexture(t);
		return false;
	}
	if (make_mipmaps)
		t->flags |= gpu::Texture::FlagMipmaps;
	t->internal_format = row.internal_format;
	t->pixel_format = row.pixel_format;
	t->pixel_type = row.pixel_type;
	t->SetReady();
	return true;
}

void Renderer::FreeTexture(gpu::Texture *texture) {
	if (!texture)
		return;
	texture->SetNotReady();
	// A unit still holding it would count a later texture under the same record as bound.
	DropTextureUnits(texture);
	// A texture made elsewhere owns its GL object.
	Texture *t = dynamic_cast<Texture *>(texture);
	if (!t)
		return;
	// Without a context its GL objects are already gone with it.
	if (t->gl_name && main_context) {
		if (t->aa != gpu::Texture::NoAA)
			glDeleteRenderbuffers(1, &t->gl_name);
		else
			glDeleteTextures(1, &t->gl_name);
		texture_deletions.fetch_add(1, std::memory_order_relaxed);
	}
	t->flags &= uint8_t(~gpu::Texture::FlagMipmaps);
	t->gl_name = 0;
	t->gl_target = 0;
	t->width = t->height = 0;
	t->internal_format = t->pixel_format = t->pixel_type = 0;
}

void Renderer::ConfigureTextureAsShadowMap(gpu::Texture *texture) {
	if (!texture || !main_context)
		return;
	Texture *t = Gl(texture);
	// A render buffer's name is no texture name: binding it would make a new texture.
	if (!t->gl_name || !t->gl_target || t->aa != gpu::Texture::NoAA)
		return;
	const GLenum target = t->gl_target;
	BindForWork(t, target);
	glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Renderer::BlitTexture(gpu::Texture *texture, const void *data, uint64_t size, uint32_t width, uint32_t height,
                           uint32_t x, uint32_t y) {
	if (!texture || !data || !main_context || !BlitBytes(*Gl(texture), size, width, height, x, y))
		return;
	Texture *t = Gl(texture);
	BindForWork(t, GL_TEXTURE_2D);
	Upload(*t, data, width, height, x, y);
}

void Renderer::ResizeTexture(gpu::Texture *texture, uint32_t width, uint32_t height) {
	if (!texture || !main_context)
		return;
	Texture *t = Gl(texture);
	if (t->aa != gpu::Texture::NoAA || !t->gl_name || !Is2D(*t, "resize"))
		return;
	// The size is recorded only once GL has taken it: a record larger than the storage would make
	// later blits and captures overrun it.
	bool taken = width > 0 && height > 0 && width <= 65535 && height <= 65535;
	if (taken) {
		ClearGlErrors();
		BindForWork(t, GL_TEXTURE_2D);
		glTexImage2D(GL_TEXTURE_2D, 0, GLint(t->internal_format), GLsizei(width), GLsizei(height), 0, t->pixel_format,
		             t->pixel_type, nullptr);
		taken = glGetError() == GL_NO_ERROR;
	}
	if (!taken) {
		error(vx::format("Cannot resize texture '%1', OpenGL refused its storage").arg(t->GetName()).c_str());
		return;
	}
	t->width = uint16_t(width);
	t->height = uint16_t(height);
}

void Renderer::BlitTextureBackground(gpu::Texture *texture, const void *data, uint64_t size, uint32_t width,
                                     uint32_t height, uint32_t x, uint32_t y, int flags) {
	if (!texture || !data || !main_context)
		return;
	const uint64_t bytes = BlitBytes(*Gl(texture), size, width, height, x, y);
	if (!bytes)
		return;
	texture->SetNotReady();
	auto *upload = new BackgroundUpload{texture, data, nullptr, width, height, x, y};
	if (!(flags & BlitTextureBackgroundNoDataCopy)) {
		upload->copy.reset(new uint8_t[bytes]);
		std::memcpy(upload->copy.get(), data, bytes);
		upload->data = upload->copy.get();
	}
	// Units of this context that hold the texture bind it again once it is drawn with.
	DropTextureUnits(texture);
	if (worker.GetState() == WorkerThread::Running) {
		QueueOnWorker(new BackgroundUploadCall(upload));
		return;
	}
	// Without the worker the upload is made here, at once.
	shared_ptr<stored_call> call(new BackgroundUploadCall(upload));
	call->Run();
	BindForWork(Gl(texture), GL_TEXTURE_2D);
}

bool Renderer::CaptureTexture(const gpu::Texture *texture, Picture &picture) {
	if (!texture || !main_context)
		return false;
	Texture *t = const_cast<Texture *>(Gl(texture));
	const Picture::Format format = gpu::PictureFormatOf(t->format);
	// A render buffer or a freed texture has no image to read.
	if (!t->gl_name || !t->gl_target || t->aa != gpu::Texture::NoAA)
		return false;
	// GL writes texels in the texture's own client format; a file may have loaded one that no
	// engine format names (compressed, three bytes a texel), or one whose texels are not those of
	// the picture the engine format names.
	const FormatRow row = FormatRowOf(t->format);
	if (format == Picture::InvalidFormat || row.pixel_format != t->pixel_format || row.pixel_type != t->pixel_type) {
		error(vx::format("Cannot capture texture '%1', its texels fit no picture format").arg(t->GetName()).c_str());
		return false;
	}
	// Of a cube map the first face is read, of a volume the first slice: one picture each.
	const bool cube = t->gl_target == GL_TEXTURE_CUBE_MAP;
	const GLenum image = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : t->gl_target;
	const bool volume = t->gl_target == GL_TEXTURE_3D;
	if (volume && epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_get_texture_sub_image")) {
		error(vx::format("Cannot capture texture '%1', this OpenGL cannot read one slice of a volume")
		          .arg(t->GetName())
		          .c_str());
		return false;
	}
	BindForWork(t, t->gl_target);
	// The picture takes the size GL holds, whatever the record says.
	GLint width = 0, height = 0;
	glGetTexLevelParameteriv(image, 0, GL_TEXTURE_WIDTH, &width);
	glGetTexLevelParameteriv(image, 0, GL_TEXTURE_HEIGHT, &height);
	if (width <= 0 || height <= 0 || !picture.AllocAs(uint32_t(width), uint32_t(height), format))
		return false;
	if (volume)
		glGetTextureSubImage(t->gl_name, 0, 0, 0, 0, width, height, 1, t->pixel_format, t->pixel_type,
		                     GLsizei(picture.GetBufferSize()), picture.GetData());
	else
		glGetTexImage(image, 0, t->pixel_format, t->pixel_type, picture.GetData());
	return true;
}

void Renderer::GenerateTextureMipmap(gpu::Texture *texture) {
	if (!texture || !main_context)
		return;
	Texture *t = Gl(texture);
	if (!t->gl_name || !t->gl_target || t->aa != gpu::Texture::NoAA)
		return;
	BindForWork(t, t->gl_target);
	glGenerateMipmap(t->gl_target);
}

} // namespace vx::egl
