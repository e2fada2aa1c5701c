/*
 * Turns a PVR header into a TextureFile and places its levels one after another behind it.
 * ReadPvrFile gives up in stages: without the magic the result goes back as constructed, an
 * unknown pixel type goes back with its code, and bad sides are refused with a reason. The outcome
 * becomes Read only after the last level has been placed.
 */
#include "engine/renderer/texture_file_pvr.h"

#include <cstring>

namespace vx::gpu {
namespace {

constexpr size_t header_end = 52;

struct FormatRow {
	uint8_t code;
	TextureFileFormat format;
};

constexpr FormatRow rows[] = {
    {0x10, TextureFileFormat::RGBA4444},
    {0x12, TextureFileFormat::RGBA8Unsized},
    {0x13, TextureFileFormat::R5G6B5Unsized},
    {0x15, TextureFileFormat::RGB8Unsized},
};

} // namespace

TextureFile ReadPvrFile(const uint8_t *data, size_t size) {
	TextureFile file;
	// The size test must precede the comparison, which reads bytes 44 to 47; it also covers the
	// header fields read below.
	if (!data || size < header_end || std::memcmp(data + 44, "PVR!", 4) != 0)
		return file;
	file.header_length = ReadLittleEndian32(data);
	file.height = ReadLittleEndian32(data + 4);
	file.width = ReadLittleEndian32(data + 8);
	file.announced_levels = ReadLittleEndian32(data + 12);
	const uint32_t code = ReadLittleEndian32(data + 16) & 0xFF;
	const uint32_t data_size = ReadLittleEndian32(data + 20);
	file.texture_format = TextureFile::keep_texture_format;

	bool known = false;
	for (const FormatRow &row : rows)
		if (row.code == code) {
			file.format = row.format;
			known = true;
		}
	if (!known) {
		file.format_code = code;
		file.outcome = TextureFile::UnsupportedFormat;
		return file;
	}
	if (!TextureFileSidesFit(file.width, file.height, 1)) {
		RefuseTextureFile(file, "a side is 0 or above 65535");
		return file;
	}
	// Levels follow one another until the data size is reached; a data size beyond the full chain
	// stops at 1 x 1.
	const uint32_t full_chain = GetFullChainLength(file.width, file.height, 1);
	uint64_t offset = header_end, read = 0;
	uint32_t width = file.width, height = file.height;
	// For a 4 x 4 RGBA4444 file with a data size of 40, the levels take 32 and 8 bytes, so the
	// loop ends after two of the three possible levels.
	while (read < data_size && file.level_count < full_chain) {
		if (!PlaceTextureFileImage(file, size, offset, 0, uint8_t(file.level_count), width, height, 1))
			return file;
		read += file.images[file.level_count].size;
		++file.level_count;
		width = HalveSide(width);
		height = HalveSide(height);
	}
	file.mipmaps = file.announced_levels > 1;
	file.outcome = TextureFile::Read;
	return file;
}

} // namespace vx::gpu
