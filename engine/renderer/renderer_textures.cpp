/*
 * Turns the forms that take a picture, a blob or bare sizes into the calls that take a data
 * pointer and a byte count. The forms that return a new texture first make the named object, then
 * hand it to CreateTexture. A separate check tells by file extension whether a path names a native
 * texture file.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/io/path.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture_picture_format.h"

namespace vx::gpu {

bool Renderer::CreateTexture(Texture *texture, uint32_t width, uint32_t height, Texture::Format format, Texture::AA aa,
                             Texture::Usage usage, bool mipmaps) {
	// The null pointer and size 0 stand for no initial pixels.
	return CreateTexture(texture, nullptr, 0, int32_t(width), int32_t(height), format, aa, usage, mipmaps);
}

bool Renderer::CreateTexture(Texture *texture, const Picture &picture, Texture::Usage usage, bool mipmaps) {
	const Texture::Format format = TextureFormatOf(picture.GetFormat());
	// A picture format without a texture counterpart ends the load here; SetFailed also runs the
	// calls parked on the texture, which would otherwise go on waiting.
	if (format == Texture::InvalidFormat) {
		texture->SetFailed();
		return false;
	}
	return CreateTexture(texture, picture.GetData(), picture.GetBufferSize(), int32_t(picture.GetWidth()),
	                     int32_t(picture.GetHeight()), format, Texture::NoAA, usage, mipmaps);
}

Texture *Renderer::NewTexture(const char *name, uint32_t width, uint32_t height, Texture::Format format, Texture::AA aa,
                              Texture::Usage usage, bool mipmaps) {
	Texture *texture = NewTexture(name);
	CreateTexture(texture, nullptr, 0, int32_t(width), int32_t(height), format, aa, usage, mipmaps);
	return texture;
}

// The result of CreateTexture is not passed on: the texture comes back even when that failed, and
// an unsupported picture format leaves it in the Failed state.
Texture *Renderer::NewTexture(const char *name, const Picture &picture, Texture::Usage usage, bool mipmaps) {
	Texture *texture = NewTexture(name);
	CreateTexture(texture, picture, usage, mipmaps);
	return texture;
}

void Renderer::BlitTexture(Texture *texture, const Picture &picture, uint32_t x, uint32_t y) {
	BlitTexture(texture, picture.GetData(), picture.GetBufferSize(), picture.GetWidth(), picture.GetHeight(), x, y);
}

void Renderer::BlitTextureBackground(Texture *texture, const Picture &picture, uint32_t x, uint32_t y, int flags) {
	BlitTextureBackground(texture, picture.GetData(), picture.GetBufferSize(), picture.GetWidth(), picture.GetHeight(),
	                      x, y, flags);
}

void Renderer::BlitTexture(Texture *texture, const BinaryBlob &blob, uint32_t width, uint32_t height, uint32_t x,
                           uint32_t y) {
	// The blob supplies only bytes and their count, so the caller's width and height must describe
	// the pixels in it.
	BlitTexture(texture, blob.GetData(), blob.GetDataSize(), width, height, x, y);
}

void Renderer::BlitTextureBackground(Texture *texture, const BinaryBlob &blob, uint32_t width, uint32_t height,
                                     uint32_t x, uint32_t y, int flags) {
	BlitTextureBackground(texture, blob.GetData(), blob.GetDataSize(), width, height, x, y, flags);
}

bool Renderer::IsNativeTextureFile(const char *path) const {
	if (!path)
		return false;
	// Lower-casing lets "WALL.DDS" match as well; only the name is judged, and the file is not
	// opened.
	const string extension = io::GetFileExtension(string(path)).to_lower();
	return extension == "dds" || extension == "pvr";
}

} // namespace vx::gpu
