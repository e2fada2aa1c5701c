/*
 * Translates between picture and texture pixel formats, one function for each direction. The two
 * are not exact inverses, since plain depth has no picture format that uploads to it.
 */
#include "engine/renderer/texture_picture_format.h"

namespace vx::gpu {

Texture::Format TextureFormatOf(Picture::Format format) {
	switch (format) {
	case Picture::RGBA8: return Texture::RGBA8;
	case Picture::BGRA8: return Texture::BGRA8;
	case Picture::RGBA16: return Texture::RGBA16;
	case Picture::RGBAF: return Texture::RGBAF;
	case Picture::GrayF: return Texture::DepthF;
	case Picture::Gray8: return Texture::R8;
	case Picture::Gray16: return Texture::R16;
	default: return Texture::InvalidFormat;
	}
}

// The table is indexed by the texture format's number, so its entries must stay in the order of
// that enumeration.
Picture::Format PictureFormatOf(uint32_t format) {
	// Depth is read back as four bytes per texel.
	constexpr Picture::Format formats[Texture::InvalidFormat] = {Picture::RGBA8, Picture::BGRA8, Picture::RGBA16,
	                                                             Picture::RGBAF, Picture::RGBA8, Picture::GrayF,
	                                                             Picture::Gray8, Picture::Gray16};
	return format < Texture::InvalidFormat ? formats[format] : Picture::InvalidFormat;
}

} // namespace vx::gpu
