/*
 * Reads the header of a DDS file and works out where each stored image lies, without copying
 * pixels. The steps depend on each other: the format gives the byte sizes, the checked sides bound
 * the level count, and only then are images placed, one after another from the end of the header.
 * The outcome tells a file of another kind, an unsupported format and a damaged file apart, and
 * becomes Read only at the very end.
 */
#include "engine/renderer/texture_file_dds.h"

#include <cstring>

namespace vx::gpu {
namespace {

// Image data starts here, after the 4-byte magic and the 124-byte header. Each header field read
// below lies before this offset, so one size check covers them.
constexpr size_t header_end = 128;
constexpr uint32_t flag_mip_count = 0x20000;
constexpr uint32_t pixel_four_cc = 0x4, pixel_rgb = 0x40, pixel_rgb_alpha = 0x41;
constexpr uint32_t caps_complex = 0x8;
constexpr uint32_t caps2_cube = 0x200, caps2_first_face = 0x400, caps2_volume = 0x200000;

// Packs the first letter into the lowest byte, matching how ReadLittleEndian32 reads the field.
// The array has five elements because a literal's terminating zero counts.
constexpr uint32_t FourCC(const char (&code)[5]) {
	return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
	       uint32_t(uint8_t(code[3])) << 24;
}

// Links a file code to its storage layout and to the engine's own Format, which is InvalidFormat
// where the engine has no matching enumerator.
struct FormatRow {
	uint32_t four_cc;
	TextureFileFormat format;
	Texture::Format texture_format;
};

// The field holds either a small number or four letters, so both kinds share the table. DXT2 and
// DXT4 differ from DXT3 and DXT5 only in premultiplied alpha, so they use the same block layouts.
constexpr FormatRow four_cc_rows[] = {
    {20, TextureFileFormat::BGR8, Texture::InvalidFormat},
    {21, TextureFileFormat::BGRA8, Texture::BGRA8},
    {22, TextureFileFormat::BGRX8, Texture::BGRA8},
    {23, TextureFileFormat::R5G6B5, Texture::InvalidFormat},
    {31, TextureFileFormat::RGB10A2, Texture::InvalidFormat},
    {32, TextureFileFormat::RGBA8, Texture::RGBA8},
    {33, TextureFileFormat::RGBX8, Texture::RGBA8},
    {35, TextureFileFormat::BGR10A2, Texture::InvalidFormat},
    {36, TextureFileFormat::RGBA16, Texture::RGBA16},
    {113, TextureFileFormat::RGBA16F, Texture::InvalidFormat},
    {116, TextureFileFormat::RGBA32F, Texture::RGBAF},
    {FourCC("DXT1"), TextureFileFormat::DXT1, Texture::InvalidFormat},
    {FourCC("DXT2"), TextureFileFormat::DXT3, Texture::InvalidFormat},
    {FourCC("DXT3"), TextureFileFormat::DXT3, Texture::InvalidFormat},
    {FourCC("DXT4"), TextureFileFormat::DXT5, Texture::InvalidFormat},
    {FourCC("DXT5"), TextureFileFormat::DXT5, Texture::InvalidFormat},
};

// The row of the pixel format at the header's pixel-format flags; false when none fits.
bool ChooseFormat(const uint8_t *header, TextureFile &file) {
	const uint32_t flags = ReadLittleEndian32(header + 80);
	const uint32_t four_cc = ReadLittleEndian32(header + 84);
	const uint32_t bit_count = ReadLittleEndian32(header + 88);
	// Set up front because the bit-count path below assigns only format, leaving InvalidFormat for
	// both of its layouts.
	file.texture_format = Texture::InvalidFormat;
	if (flags & pixel_four_cc) {
		for (const FormatRow &row : four_cc_rows)
			if (row.four_cc == four_cc) {
				file.format = row.format;
				file.texture_format = row.texture_format;
				return true;
			}
		// Keeps the unknown code so that the caller can report it.
		file.format_code = four_cc;
		return false;
	}
	// The channel masks are not consulted: the bit count alone picks the layout.
	if ((flags == pixel_rgb || flags == pixel_rgb_alpha) && (bit_count == 32 || bit_count == 24)) {
		file.format = bit_count == 32 ? TextureFileFormat::BGRA8 : TextureFileFormat::BGR8;
		return true;
	}
	// The flags are compared whole, so RGB with any extra bit besides alpha also ends here, as
	// does an unlisted bit count.
	file.format_code = flags;
	return false;
}

// Places the levels of one face (or of the volume) from offset on.
bool PlaceLevels(TextureFile &file, uint64_t size, uint64_t &offset, uint8_t face) {
	// The sides shrink independently and stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
	uint32_t width = file.width, height = file.height, depth = file.depth;
	for (uint32_t level = 0; level < file.level_count; ++level) {
		if (!PlaceTextureFileImage(file, size, offset, face, uint8_t(level), width, height, depth))
			return false;
		width = HalveSide(width);
		height = HalveSide(height);
		depth = HalveSide(depth);
	}
	return true;
}

} // namespace

TextureFile ReadDdsFile(const uint8_t *data, size_t size) {
	TextureFile file;
	// The outcome keeps its default, NotThisFormat, for missing data or another signature.
	if (!data || size < 4 || std::memcmp(data, "DDS ", 4) != 0)
		return file;
	if (size < header_end) {
		RefuseTextureFile(file, "the header is truncated");
		return file;
	}
	if (!ChooseFormat(data, file)) {
		file.outcome = TextureFile::UnsupportedFormat;
		return file;
	}
	const uint32_t flags = ReadLittleEndian32(data + 8);
	const uint32_t mip_count = ReadLittleEndian32(data + 28);
	const uint32_t caps = ReadLittleEndian32(data + 108);
	const uint32_t caps2 = ReadLittleEndian32(data + 112);
	file.height = ReadLittleEndian32(data + 12);
	file.width = ReadLittleEndian32(data + 16);
	uint32_t announced_levels = (flags & flag_mip_count) ? mip_count : 1;
	// A cube needs both bits and takes precedence over a volume; a file with neither stays Flat
	// with depth 1.
	if ((caps & caps_complex) && (caps2 & caps2_cube))
		file.target = TextureFile::Cube;
	else if (caps2 & caps2_volume) {
		file.target = TextureFile::Volume;
		file.depth = ReadLittleEndian32(data + 24);
		// A volume's level count is taken whatever the flags say.
		announced_levels = mip_count;
	}
	// Must precede the level count and the placement, whose array bound and 64-bit sizes rely on
	// sides up to 65535.
	if (!TextureFileSidesFit(file.width, file.height, file.depth)) {
		RefuseTextureFile(file, "a side is 0 or above 65535");
		return file;
	}
	if (file.target == TextureFile::Cube && file.width != file.height) {
		RefuseTextureFile(file, "the cube map's faces are not square");
		return file;
	}
	// No level count means level 0 alone; a chain longer than the sides allow stops at 1 x 1.
	file.announced_levels = announced_levels;
	const uint32_t full_chain = GetFullChainLength(file.width, file.height, file.depth);
	// For 256 x 256, an announced 12 is cut to 9, while an announced 3 stays 3.
	file.level_count = announced_levels == 0 ? 1 : announced_levels < full_chain ? announced_levels : full_chain;

	uint64_t offset = header_end;
	if (file.target == TextureFile::Cube) {
		// Each face is stored with its whole chain before the next face begins. A face whose bit
		// is missing takes no space, so the offset stays put for it; face 2 is tested with 0x400
		// << 2 = 0x1000.
		for (uint8_t face = 0; face < 6; ++face)
			if ((caps2 & (caps2_first_face << face)) && !PlaceLevels(file, size, offset, face))
				return file;
		// Without any face bit no placement ran, so nothing else would have refused the file.
		if (file.image_count == 0) {
			RefuseTextureFile(file, "the cube map holds no face");
			return file;
		}
		// Set for a cube whatever its level count, even with level 0 alone.
		file.mipmaps = file.generate_mipmaps = true;
	} else {
		if (!PlaceLevels(file, size, offset, 0))
			return file;
		// A volume never counts as mipmapped here, even when several levels were placed.
		file.mipmaps = file.target == TextureFile::Flat && file.level_count > 1;
	}
	file.outcome = TextureFile::Read;
	return file;
}

} // namespace vx::gpu
