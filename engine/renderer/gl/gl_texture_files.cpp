/*
 * Loads DDS and PVR files into GL textures in their stored formats, without decoding them to a
 * picture. LoadNativeTexture looks at the first bytes, loads the whole file and offers it to the
 * DDS reader, then to the PVR reader. Either one describes the file as a gpu::TextureFile, from
 * which UploadTextureFile makes a new GL texture. False means that the file is of neither kind or
 * could not be used. After success the texture has its pixels but is still marked not ready.
 */
#include "engine/foundation/array.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/io/whole_file.h"
#include "engine/renderer/gl/debug_output.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"
#include "engine/renderer/texture_file_dds.h"
#include "engine/renderer/texture_file_pvr.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <cstring>

namespace vx::egl {
namespace {

// What GL needs to store and read one file format. Compressed formats repeat the internal format
// in all three fields; ClientTexelBytes gives 0 for such a pair, which makes later blits into the
// texture fail their check.
struct GlFormat {
	GLenum internal_format, pixel_format, pixel_type;
};

// The X8 forms read their bytes in memory order, and the 5-6-5 and 10-10-10-2 forms take the
// packed types whose bit order matches the file's.
GlFormat GlFormatOf(gpu::TextureFileFormat format) {
	using F = gpu::TextureFileFormat;
	switch (format) {
	case F::BGRA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
	// Four bytes are read for each texel, but GL_RGB8 stores no alpha, so the shader reads alpha
	// as 1 whatever the X byte holds.
	case F::BGRX8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
	case F::BGR8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
	case F::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
	case F::RGBX8: return {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE};
	case F::R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
	// The REV type puts the first component in the lowest bits: red in bits 0 to 9 here, blue in
	// the next row, and alpha in bits 30 and 31 of both.
	case F::RGB10A2: return {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
	case F::BGR10A2: return {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV};
	case F::RGBA16: return {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT};
	case F::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
	case F::RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
	case F::DXT1:
		return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT};
	case F::DXT3:
		return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT};
	case F::DXT5:
		return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
	// The unsized forms from here on leave the stored precision to GL.
	case F::RGBA4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
	case F::RGBA8Unsized: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
	case F::R5G6B5Unsized: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
	case F::RGB8Unsized: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
	}
	// Reached only by a value that is not in the list. GL refuses internal format 0, and
	// UploadTextureFile reports that as refused storage.
	return {0, 0, 0};
}

// Whether the file begins as a DDS or a PVR file. Only its first bytes are read, so that the
// pictures offered here first reach their codecs unread.
bool HasNativeMagic(io::Filesystem &filesystem, const string &path) {
	io::HandleOwner handle(filesystem.Open(path, io::ModeRead));
	if (!handle)
		return false;
	// Long enough to hold the PVR mark at bytes 44 to 47. A file under 52 bytes is never taken for
	// PVR, while the DDS mark needs just the first four.
	uint8_t head[52];
	const size_t read = handle->Read(head, sizeof(head));
	return (read >= 4 && std::memcmp(head, "DDS ", 4) == 0) ||
	       (read >= sizeof(head) && std::memcmp(head + 44, "PVR!", 4) == 0);
}

bool CanUpload(gpu::TextureFileFormat format) {
	// S3TC is an extension, not part of core GL. The compressed formats GlFormatOf knows are all
	// DXT ones, so this one check covers them.
	return !gpu::IsCompressed(format) || epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}

bool LoadDDSTexture(Renderer &renderer, Texture *texture, const char *path, const ByteArray &bytes) {
	const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
	const gpu::TextureFile file = gpu::ReadDdsFile(data, bytes.count());
	// Only damage is logged. Whenever this returns false, LoadNativeTexture goes on to try the PVR
	// reader with the same bytes.
	if (file.outcome == gpu::TextureFile::Damaged)
		error(vx::format("Cannot read DDS file '%1': %2").arg(path).arg(file.problem).c_str());
	if (file.outcome != gpu::TextureFile::Read || !CanUpload(file.format))
		return false;
	if (file.target == gpu::TextureFile::Cube)
		debug(vx::format("DDS '%1' is a cube map").arg(path).c_str());
	else if (file.target == gpu::TextureFile::Volume)
		debug(vx::format("DDS '%1' is a volume texture 3D").arg(path).c_str());
	else
		debug(vx::format("DDS '%1' has %2 mip-level(s)").arg(path).arg(file.level_count).c_str());
	// The images are offsets into data, not copies, so the file's bytes must stay in memory until
	// the upload returns.
	return renderer.UploadTextureFile(texture, file, data, path);
}

bool LoadPVRTexture(Renderer &renderer, Texture *texture, const char *path, const ByteArray &bytes) {
	const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
	const gpu::TextureFile file = gpu::ReadPvrFile(data, bytes.count());
	// Tested before the header is logged, since its fields mean nothing in a file of another kind.
	// The log comes ahead of the other two failures, so a refused PVR file still shows what it
	// announced.
	if (file.outcome == gpu::TextureFile::NotThisFormat)
		return false;
	debug(vx::format("PVR header: length = %1, w = %2, h = %3, mip count = %4")
	          .arg(file.header_length)
	          .arg(file.width)
	          .arg(file.height)
	          .arg(file.announced_levels)
	          .c_str());
	if (file.outcome == gpu::TextureFile::UnsupportedFormat) {
		error(vx::format("Unsupported PVR format mask (%1) in '%2'").arg(file.format_code).arg(path).c_str());
		return false;
	}
	if (file.outcome == gpu::TextureFile::Damaged) {
		error(vx::format("Cannot read PVR file '%1': %2").arg(path).arg(file.problem).c_str());
		return false;
	}
	for (uint32_t i = 0; i < file.image_count; ++i)
		debug(vx::format("Mip %1 size: %2").arg(uint32_t(file.images[i].level)).arg(file.images[i].size).c_str());
	return renderer.UploadTextureFile(texture, file, data, path);
}

} // namespace

// A failure before UploadTextureFile leaves the former GL image in place, though the texture is no
// longer ready.
bool Renderer::LoadNativeTexture(gpu::Texture *texture, const char *path) {
	if (!texture)
		return false;
	texture->SetNotReady();
	io::Filesystem *filesystem = GetFilesystem();
	// The order matters: the path and the filesystem must be known to exist before HasNativeMagic
	// uses them. Without a context the file is not even opened.
	if (!path || !main_context || !filesystem || !HasNativeMagic(*filesystem, string(path)))
		return false;
	ByteArray bytes;
	if (!filesystem->FileLoad(string(path), bytes))
		return false;
	Texture *t = static_cast<Texture *>(texture);
	return LoadDDSTexture(*this, t, path, bytes) || LoadPVRTexture(*this, t, path, bytes);
}

bool Renderer::UploadTextureFile(Texture *texture, const gpu::TextureFile &file, const uint8_t *bytes,
                                 const char *path) {
	const GlFormat gl = GlFormatOf(file.format);
	const bool compressed = gpu::IsCompressed(file.format);
	const bool cube = file.target == gpu::TextureFile::Cube;
	const GLenum target = cube                                      ? GL_TEXTURE_CUBE_MAP
	                      : file.target == gpu::TextureFile::Volume ? GL_TEXTURE_3D
	                                                                : GL_TEXTURE_2D;
	// GL keeps an error until it is read, so one left by earlier work would make the check at the
	// end fail this upload.
	ClearGlErrors();
	// Must come before the fields are filled, because it resets the size, target and formats. The
	// new name is needed too: once bound, a GL texture cannot change its target, so a 2-D texture
	// could not become a cube map.
	FreeTexture(texture);
	GLuint name = 0;
	glGenTextures(1, &name);
	if (!name)
		return false;
	texture->gl_name = name;
	texture->gl_target = target;
	texture->aa = gpu::Texture::NoAA;
	texture->flags = 0;
	texture->width = uint16_t(file.width);
	texture->height = uint16_t(file.height);
	// Depth is 0 for flat textures and cube maps, as BindTextureUnit takes a depth above 0 for a
	// volume when it does not know the texture's target.
	texture->depth = uint16_t(file.target == gpu::TextureFile::Volume ? file.depth : 0);
	// The engine format may stay as it was, so BlitBytes and CaptureTexture go by the pixel format
	// and type recorded below.
	if (file.texture_format != gpu::TextureFile::keep_texture_format)
		texture->format = file.texture_format;
	texture->internal_format = gl.internal_format;
	texture->pixel_format = gl.pixel_format;
	texture->pixel_type = gl.pixel_type;
	BindForWork(texture, target);
	for (uint32_t i = 0; i < file.image_count; ++i) {
		const gpu::TextureFileImage &image = file.images[i];
		// A cube map's smaller levels are generated from its faces.
		if (cube && image.level != 0)
			continue;
		const void *data = bytes + image.offset;
		const GLint level = image.level;
		const auto width = GLsizei(image.width), height = GLsizei(image.height), depth = GLsizei(image.depth);
		const auto size = GLsizei(image.size);
		// The six face targets are consecutive GL constants in the order +X, -X, +Y, -Y, +Z, -Z,
		// so face 3 is -Y.
		const GLenum image_target = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + image.face) : target;
		// Compressed images pass their byte size, which GL checks against whole 4 × 4 blocks: in
		// DXT1 a 4 × 4 image takes 8 bytes, and so does a 1 × 1 one. For the others GL works the
		// size out from the dimensions, format and type.
		if (target == GL_TEXTURE_3D && compressed)
			glCompressedTexImage3D(target, level, gl.internal_format, width, height, depth, 0, size, data);
		else if (target == GL_TEXTURE_3D)
			glTexImage3D(target, level, GLint(gl.internal_format), width, height, depth, 0, gl.pixel_format,
			             gl.pixel_type, data);
		else if (compressed)
			glCompressedTexImage2D(image_target, level, gl.internal_format, width, height, 0, size, data);
		else
			glTexImage2D(image_target, level, GLint(gl.internal_format), width, height, 0, gl.pixel_format,
			             gl.pixel_type, data);
	}
	if (cube) {
		// BindTextureUnit later sets S and T from the sampler, but R for volumes only, so the R
		// mode set here stays with a cube map.
		glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
	} else {
		// Levels past the stored ones would leave the texture incomplete under mipmap filtering.
		glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, file.level_count > 1 ? GLint(file.level_count) - 1 : 0);
	}
	// Runs after the loop because GL derives the smaller levels from level 0, which for a cube map
	// means all six faces.
	if (file.generate_mipmaps)
		glGenerateMipmap(target);
	// One check is enough for all the calls above, since GL holds a recorded error until it is
	// read.
	if (glGetError() != GL_NO_ERROR) {
		error(vx::format("Cannot create texture '%1', OpenGL refused its storage").arg(path).c_str());
		FreeTexture(texture);
		return false;
	}
	// The flag makes BindTextureUnit choose mipmap filters and makes later blits generate the
	// levels again, so it is set only once the storage is known to exist.
	if (file.mipmaps)
		texture->flags |= gpu::Texture::FlagMipmaps;
	return true;
}

} // namespace vx::egl
