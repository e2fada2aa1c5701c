#pragma once

#include "engine/renderer/texture.h"

#include <cstddef>
#include <cstdint>

namespace vx::gpu {

// Pixel layouts that native texture files store, named apart from any graphics API.
enum class TextureFileFormat : uint8_t {
	BGRA8,
	BGRX8,
	BGR8,
	RGBA8,
	RGBX8,
	R5G6B5,
	RGB10A2,
	BGR10A2,
	RGBA16,
	RGBA16F,
	RGBA32F,
	DXT1,
	DXT3,
	DXT5,
	// The legacy PowerVR types keep unsized internal formats.
	RGBA4444,
	RGBA8Unsized,
	R5G6B5Unsized,
	RGB8Unsized,
};

bool IsCompressed(TextureFileFormat format);
// Bytes of one image of the format; depth counts the slices of a volume. Sides up to 65535 cannot
// overflow 64 bits.
uint64_t GetTextureFileImageBytes(TextureFileFormat format, uint32_t width, uint32_t height, uint32_t depth);
// Levels from the given size down to 1 x 1 x 1, each halving every side (never below 1).
uint32_t GetFullChainLength(uint32_t width, uint32_t height, uint32_t depth);

// One stored image: a level of a face (or of the whole volume), placed inside the file.
struct TextureFileImage {
	uint64_t offset = 0, size = 0;
	uint32_t width = 0, height = 0, depth = 0;
	uint8_t face = 0, level = 0;
};

// What a native texture file holds, every image checked to lie inside the file.
struct TextureFile {
	enum Target : uint8_t { Flat, Cube, Volume };
	enum Outcome : uint8_t { Read, NotThisFormat, UnsupportedFormat, Damaged };
	// Sides up to 65535 give at most 16 levels; a cube has 6 faces.
	static constexpr uint32_t max_levels = 16;
	static constexpr uint32_t max_images = 6 * max_levels;
	// The texture's format field is left as it was.
	static constexpr uint8_t keep_texture_format = 0xFF;

	Outcome outcome = NotThisFormat;
	// Why a damaged file was refused.
	const char *problem = "";
	// The file's own code of a format it was refused for.
	uint32_t format_code = 0;

	Target target = Flat;
	TextureFileFormat format = TextureFileFormat::RGBA8;
	uint8_t texture_format = Texture::InvalidFormat;
	uint32_t width = 0, height = 0, depth = 1;
	// Levels stored per face, and the count the header announced.
	uint32_t level_count = 0, announced_levels = 0;
	// Bytes of the header as the file states them (logged only).
	uint32_t header_length = 0;
	// Whether the texture counts as mipmapped, and whether its chain is to be generated from level 0.
	bool mipmaps = false, generate_mipmaps = false;
	uint32_t image_count = 0;
	TextureFileImage images[max_images];
};

// The side of the next smaller level: halved, never below 1.
inline uint32_t HalveSide(uint32_t side) { return side > 1 ? side / 2 : 1; }

// Marks the file damaged for the reason given; false, for returning at once.
bool RefuseTextureFile(TextureFile &file, const char *problem);
// Whether every side is one the texture records can hold (1 to 65535).
bool TextureFileSidesFit(uint32_t width, uint32_t height, uint32_t depth);
// Appends the image that begins at offset and moves offset past it; refuses the file when the image
// does not lie whole inside file_size bytes or is larger than any upload can take.
bool PlaceTextureFileImage(TextureFile &file, uint64_t file_size, uint64_t &offset, uint8_t face, uint8_t level,
                           uint32_t width, uint32_t height, uint32_t depth);

// A little-endian 32-bit field; the bytes must exist.
inline uint32_t ReadLittleEndian32(const uint8_t *bytes) {
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace vx::gpu
