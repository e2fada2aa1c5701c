/*
 * Holds the size arithmetic and bounds checks for reading native texture files. A reader chooses
 * the format, checks the sides, then places image after image; each placement computes the byte
 * size, checks it against the file and advances a shared offset. A refusal records its reason in
 * the TextureFile and returns false, so it can be passed straight up.
 */
#include "engine/renderer/texture_file.h"

namespace vx::gpu {
namespace {

// Bytes of one pixel, or of one 4 x 4 block for the compressed forms.
uint32_t UnitBytes(TextureFileFormat format) {
	switch (format) {
	case TextureFileFormat::BGRA8:
	case TextureFileFormat::BGRX8:
	case TextureFileFormat::RGBA8:
	case TextureFileFormat::RGBX8:
	case TextureFileFormat::RGB10A2:
	case TextureFileFormat::BGR10A2:
	case TextureFileFormat::RGBA8Unsized: return 4;
	case TextureFileFormat::BGR8:
	case TextureFileFormat::RGB8Unsized: return 3;
	case TextureFileFormat::R5G6B5:
	case TextureFileFormat::R5G6B5Unsized:
	case TextureFileFormat::RGBA4444: return 2;
	case TextureFileFormat::RGBA16:
	case TextureFileFormat::RGBA16F:
	case TextureFileFormat::DXT1: return 8;
	case TextureFileFormat::RGBA32F:
	case TextureFileFormat::DXT3:
	case TextureFileFormat::DXT5: return 16;
	}
	return 0;
}

} // namespace

bool IsCompressed(TextureFileFormat format) {
	return format == TextureFileFormat::DXT1 || format == TextureFileFormat::DXT3 || format == TextureFileFormat::DXT5;
}

uint64_t GetTextureFileImageBytes(TextureFileFormat format, uint32_t width, uint32_t height, uint32_t depth) {
	// Partial blocks count as whole ones: a 5 x 5 DXT1 image needs 2 x 2 blocks of 8 bytes, 32 in
	// all. Widening before the multiplication keeps the product from wrapping at 32 bits.
	const uint64_t units =
	    IsCompressed(format) ? ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) : uint64_t(width) * height;
	return units * UnitBytes(format) * depth;
}

uint32_t GetFullChainLength(uint32_t width, uint32_t height, uint32_t depth) {
	uint32_t side = width > height ? width : height;
	side = side > depth ? side : depth;
	uint32_t levels = 1;
	// The largest side alone decides the length: 256 x 64 x 1 takes eight halvings, so 9 levels.
	while (side > 1) {
		side /= 2;
		++levels;
	}
	return levels;
}

bool RefuseTextureFile(TextureFile &file, const char *problem) {
	file.outcome = TextureFile::Damaged;
	// Only the pointer is kept, so the text must outlive the file record; string literals do.
	file.problem = problem;
	return false;
}

bool TextureFileSidesFit(uint32_t width, uint32_t height, uint32_t depth) {
	return width >= 1 && width <= 65535 && height >= 1 && height <= 65535 && depth >= 1 && depth <= 65535;
}

bool PlaceTextureFileImage(TextureFile &file, uint64_t file_size, uint64_t &offset, uint8_t face, uint8_t level,
                           uint32_t width, uint32_t height, uint32_t depth) {
	// Guards the fixed images array against a write past its end.
	if (file.image_count >= TextureFile::max_images)
		return RefuseTextureFile(file, "too many images");
	const uint64_t size = GetTextureFileImageBytes(file.format, width, height, depth);
	// Upload calls count bytes in a signed 32-bit integer.
	if (size > 0x7FFFFFFF)
		return RefuseTextureFile(file, "an image is too large");
	// Comparing with the remaining bytes avoids the sum offset + size, which could wrap. The first
	// test must come first, or the subtraction itself would wrap.
	if (offset > file_size || size > file_size - offset)
		return RefuseTextureFile(file, "the data is truncated");
	// The count and the offset move only on success, so a refused image leaves no entry behind.
	file.images[file.image_count++] = TextureFileImage{offset, size, width, height, depth, face, level};
	offset += size;
	return true;
}

} // namespace vx::gpu
