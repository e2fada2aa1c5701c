/*
 * Builds DDS files in memory and checks how ReadDdsFile describes them. A test fills a DdsHeader,
 * DdsFile turns it into 128 bytes of magic and header followed by data, and Read hands the bytes
 * over. The result lists the images by offset, size, sides, level and face, so the data can be all
 * zeros: the tests check where pixels lie, not what they are. Outcomes keep a readable file, a
 * damaged one, an unsupported pixel format and a file that is not DDS apart.
 */
#include "engine/renderer/texture_file_dds.h"

#include "tests/engine/renderer/texture_file_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::gpu::Texture;
using vx::gpu::TextureFile;
using vx::gpu::TextureFileFormat;
using vx::test::Bytes;
using vx::test::DdsFile;
using vx::test::DdsHeader;
using vx::test::DdsHeader5x3;
using vx::test::FourCC;

// Callers often pass a temporary, so the bytes are gone by the time the result is examined; what
// the tests use from it must not depend on them.
TextureFile Read(const Bytes &bytes) { return vx::gpu::ReadDdsFile(bytes.data(), bytes.size()); }

// Only the first image_count entries of images are filled in for this file, so the loop stops
// there.
std::vector<uint64_t> Sizes(const TextureFile &file) {
	std::vector<uint64_t> sizes;
	for (uint32_t i = 0; i < file.image_count; ++i)
		sizes.push_back(file.images[i].size);
	return sizes;
}

std::vector<uint64_t> Offsets(const TextureFile &file) {
	std::vector<uint64_t> offsets;
	for (uint32_t i = 0; i < file.image_count; ++i)
		offsets.push_back(file.images[i].offset);
	return offsets;
}

// The default 4 x 4 is exactly one block of the DXT formats.
DdsHeader WithFourCC(uint32_t code, uint32_t width = 4, uint32_t height = 4) {
	DdsHeader h;
	h.four_cc = code;
	h.width = width;
	h.height = height;
	return h;
}

// Flag 0x4 selects by four_cc, which is either a small number or four letters; 0x40 and 0x41
// select by bit count. Uncompressed rows are packed without padding: 5 x 3 pixels of 3 bytes are
// 45 bytes, not the 48 that rows aligned to 4 bytes would take. The layout and the texture format
// are separate results: 32-bit BGRA8 comes with InvalidFormat when chosen by bit count, but with
// Texture::BGRA8 when chosen by code 21.
TEST(DdsFile, EachAcceptedPixelFormatGivesItsLayoutAndImageSize) {
	struct Case {
		uint32_t pixel_flags, four_cc, bit_count;
		TextureFileFormat format;
		uint8_t texture_format;
		uint64_t bytes_of_5x3;
	};
	const Case cases[] = {
	    {0x41, 0, 32, TextureFileFormat::BGRA8, Texture::InvalidFormat, 60},
	    {0x40, 0, 32, TextureFileFormat::BGRA8, Texture::InvalidFormat, 60},
	    {0x40, 0, 24, TextureFileFormat::BGR8, Texture::InvalidFormat, 45},
	    {0x4, 20, 0, TextureFileFormat::BGR8, Texture::InvalidFormat, 45},
	    {0x4, 21, 0, TextureFileFormat::BGRA8, Texture::BGRA8, 60},
	    {0x4, 22, 0, TextureFileFormat::BGRX8, Texture::BGRA8, 60},
	    {0x4, 23, 0, TextureFileFormat::R5G6B5, Texture::InvalidFormat, 30},
	    {0x4, 31, 0, TextureFileFormat::RGB10A2, Texture::InvalidFormat, 60},
	    {0x4, 32, 0, TextureFileFormat::RGBA8, Texture::RGBA8, 60},
	    {0x4, 33, 0, TextureFileFormat::RGBX8, Texture::RGBA8, 60},
	    {0x4, 35, 0, TextureFileFormat::BGR10A2, Texture::InvalidFormat, 60},
	    {0x4, 36, 0, TextureFileFormat::RGBA16, Texture::RGBA16, 120},
	    {0x4, 113, 0, TextureFileFormat::RGBA16F, Texture::InvalidFormat, 120},
	    {0x4, 116, 0, TextureFileFormat::RGBA32F, Texture::RGBAF, 240},
	    // 5 x 3 pixels take 2 x 1 blocks.
	    {0x4, FourCC("DXT1"), 0, TextureFileFormat::DXT1, Texture::InvalidFormat, 16},
	    {0x4, FourCC("DXT2"), 0, TextureFileFormat::DXT3, Texture::InvalidFormat, 32},
	    {0x4, FourCC("DXT3"), 0, TextureFileFormat::DXT3, Texture::InvalidFormat, 32},
	    {0x4, FourCC("DXT4"), 0, TextureFileFormat::DXT5, Texture::InvalidFormat, 32},
	    {0x4, FourCC("DXT5"), 0, TextureFileFormat::DXT5, Texture::InvalidFormat, 32},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pixel_flags << " " << c.four_cc << " " << c.bit_count);
		const DdsHeader h = DdsHeader5x3(c.pixel_flags, c.four_cc, c.bit_count);
		// The data is exactly as long as the picture needs, so an overestimated size would fail
		// here and an underestimated one in the check with one byte less.
		const TextureFile file = Read(DdsFile(h, Bytes(c.bytes_of_5x3)));
		ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
		EXPECT_EQ(file.format, c.format);
		EXPECT_EQ(file.texture_format, c.texture_format);
		EXPECT_EQ(file.target, TextureFile::Flat);
		EXPECT_EQ(file.width, 5u);
		EXPECT_EQ(file.height, 3u);
		EXPECT_EQ(Sizes(file), std::vector<uint64_t>{c.bytes_of_5x3});
		EXPECT_EQ(Offsets(file), std::vector<uint64_t>{128});
		// One byte less is a truncated file.
		EXPECT_EQ(Read(DdsFile(h, Bytes(c.bytes_of_5x3 - 1))).outcome, TextureFile::Damaged);
	}
}

// The flags must match as a whole: 0x1, 0x61 and 0x0 are refused even with 32 bits, a count that
// 0x40 and 0x41 accept. Code 114 lies between the accepted 113 and 116, so codes are not taken as
// a range.
TEST(DdsFile, FormatsOutsideTheTablesAreRefused) {
	struct Case {
		uint32_t pixel_flags, four_cc, bit_count;
	};
	const Case cases[] = {{0x4, FourCC("DX10"), 0},
	                      {0x4, FourCC("ATI2"), 0},
	                      {0x4, 0, 0},
	                      {0x4, 114, 0},
	                      {0x20000, 0, 8},
	                      {0x41, 0, 16},
	                      {0x40, 0, 8},
	                      {0x1, 0, 32},
	                      {0x61, 0, 32},
	                      {0x0, 0, 32},
	                      {0x40, 0, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pixel_flags << " " << c.four_cc << " " << c.bit_count);
		DdsHeader h;
		h.pixel_flags = c.pixel_flags;
		h.four_cc = c.four_cc;
		h.bit_count = c.bit_count;
		// 1024 bytes are more than a 4 x 4 picture needs at 16 bytes a pixel, 256, so the refusal
		// cannot come from missing data.
		EXPECT_EQ(Read(DdsFile(h, Bytes(1024))).outcome, TextureFile::UnsupportedFormat);
	}
}

// The count is used only with its flag, 0 means one level, and a count that is too high is cut
// where both sides have reached 1. For 16 x 4 that gives 16, 8, 4, 2, 1, so five levels. Sizes are
// whole blocks of 16 bytes: 12 x 5 takes 3 x 2 blocks, 96 bytes, and levels smaller than a block
// still take 16.
TEST(DdsFile, MipChainsFollowTheHeaderFlagWithinWhatTheSizeAllows) {
	struct Case {
		const char *name;
		uint32_t flags, mip_count, width, height;
		std::vector<uint64_t> sizes;
	};
	const Case cases[] = {
	    {"nine announced",
	     0x1007 | vx::test::dds_mip_count_flag,
	     9,
	     256,
	     256,
	     {65536, 16384, 4096, 1024, 256, 64, 16, 16, 16}},
	    {"count without its flag", 0x1007, 9, 256, 256, {65536}},
	    {"count 0 with its flag", 0x1007 | vx::test::dds_mip_count_flag, 0, 16, 16, {256}},
	    {"more levels than the sides allow",
	     0x1007 | vx::test::dds_mip_count_flag,
	     0xFFFFFFFF,
	     16,
	     4,
	     {64, 32, 16, 16, 16}},
	    {"a non-square chain", 0x1007 | vx::test::dds_mip_count_flag, 3, 12, 5, {96, 32, 16}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DdsHeader h = WithFourCC(FourCC("DXT5"), c.width, c.height);
		h.flags = c.flags;
		h.mip_count = c.mip_count;
		// More than the longest chain here, 87408 bytes, so the header alone decides the number of
		// levels, and surplus data at the end is accepted.
		const TextureFile file = Read(DdsFile(h, Bytes(200000)));
		ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
		EXPECT_EQ(Sizes(file), c.sizes);
		EXPECT_EQ(file.level_count, c.sizes.size());
		EXPECT_EQ(file.mipmaps, c.sizes.size() > 1);
		EXPECT_FALSE(file.generate_mipmaps);
		// Levels follow one another without gaps, starting right after the 128 header bytes.
		uint64_t offset = 128;
		for (uint32_t i = 0; i < file.image_count; ++i) {
			EXPECT_EQ(file.images[i].offset, offset);
			EXPECT_EQ(file.images[i].level, i);
			offset += file.images[i].size;
		}
	}
}

TEST(DdsFile, LevelsHalveEachSideDownToOne) {
	DdsHeader h;
	h.pixel_flags = 0x41;
	h.bit_count = 32;
	h.width = 7;
	h.height = 2;
	h.flags |= vx::test::dds_mip_count_flag;
	h.mip_count = 3;
	// One term for each level at 4 bytes a pixel: 7 x 2, 3 x 1 and 1 x 1.
	const TextureFile file = Read(DdsFile(h, Bytes(56 + 12 + 4)));
	ASSERT_EQ(file.outcome, TextureFile::Read);
	ASSERT_EQ(file.image_count, 3u);
	// Halving rounds down, 7 to 3 to 1, and a side that has reached 1 stays there while the other
	// goes on shrinking.
	const uint32_t expected[][2] = {{7, 2}, {3, 1}, {1, 1}};
	for (uint32_t i = 0; i < 3; ++i) {
		EXPECT_EQ(file.images[i].width, expected[i][0]);
		EXPECT_EQ(file.images[i].height, expected[i][1]);
		EXPECT_EQ(file.images[i].depth, 1u);
	}
}

// A face of 4 x 4 pixels is 64 bytes, or 80 with its second level, and all levels of a face come
// before the next face. Face i is present when bit 10 + i of caps2 is set: 0x1000 and 0x8000 give
// faces 2 and 5. Absent faces take no room, so face 5 then starts at 192. Without bit 0x8 in caps
// the cube bits are ignored and a flat texture results.
TEST(DdsFile, CubeMapsListTheirFacesInFileOrderWithEachFacesLevels) {
	struct Case {
		const char *name;
		uint32_t caps, caps2, flags, mip_count;
		TextureFile::Target target;
		std::vector<uint8_t> faces;
		std::vector<uint64_t> offsets;
	};
	const uint32_t mips = 0x1007 | vx::test::dds_mip_count_flag;
	const Case cases[] = {
	    {"six faces",
	     0x1008,
	     0x200 | vx::test::dds_all_faces,
	     0x1007,
	     0,
	     TextureFile::Cube,
	     {0, 1, 2, 3, 4, 5},
	     {128, 192, 256, 320, 384, 448}},
	    {"six faces of two levels",
	     0x1008,
	     0x200 | vx::test::dds_all_faces,
	     mips,
	     2,
	     TextureFile::Cube,
	     {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5},
	     {128, 192, 208, 272, 288, 352, 368, 432, 448, 512, 528, 592}},
	    {"+Y and -Z only", 0x1008, 0x200 | 0x1000 | 0x8000, 0x1007, 0, TextureFile::Cube, {2, 5}, {128, 192}},
	    {"not complex: a 2D texture of its first face",
	     0x1000,
	     0x200 | vx::test::dds_all_faces,
	     0x1007,
	     0,
	     TextureFile::Flat,
	     {0},
	     {128}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DdsHeader h;
		h.pixel_flags = 0x41;
		h.bit_count = 32;
		h.caps = c.caps;
		h.caps2 = c.caps2;
		h.flags = c.flags;
		h.mip_count = c.mip_count;
		// Enough for the largest row, six faces of 64 + 16 bytes.
		const TextureFile file = Read(DdsFile(h, Bytes(6 * 80)));
		ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
		EXPECT_EQ(file.target, c.target);
		std::vector<uint8_t> faces;
		for (uint32_t i = 0; i < file.image_count; ++i)
			faces.push_back(file.images[i].face);
		EXPECT_EQ(faces, c.faces);
		EXPECT_EQ(Offsets(file), c.offsets);
		// Unlike flat textures, cubes report both flags whatever their level count, even with a
		// single level or with a chain stored in the file.
		EXPECT_EQ(file.generate_mipmaps, c.target == TextureFile::Cube);
		EXPECT_EQ(file.mipmaps, c.target == TextureFile::Cube);
	}
}

// The header keeps its default flags, without the mip count flag, and still gets three levels.
// Depth halves along with the sides: 4 x 4 x 2, 2 x 2 x 1 and 1 x 1 x 1 at 4 bytes a pixel are
// 128, 16 and 4 bytes.
TEST(DdsFile, VolumesHalveTheirDepthAndTakeTheLevelCountWhateverTheFlags) {
	DdsHeader h;
	h.pixel_flags = 0x41;
	h.bit_count = 32;
	h.width = 4;
	h.height = 4;
	h.depth = 2;
	h.mip_count = 3;
	h.caps2 = 0x200000;
	const TextureFile file = Read(DdsFile(h, Bytes(128 + 16 + 4)));
	ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
	EXPECT_EQ(file.target, TextureFile::Volume);
	EXPECT_EQ(file.depth, 2u);
	EXPECT_EQ(Sizes(file), (std::vector<uint64_t>{128, 16, 4}));
	const uint32_t depths[] = {2, 1, 1};
	for (uint32_t i = 0; i < file.image_count; ++i)
		EXPECT_EQ(file.images[i].depth, depths[i]);
	// Stays false although three levels were listed, whereas a flat texture with more than one
	// level reports true.
	EXPECT_FALSE(file.mipmaps);
}

TEST(DdsFile, DamagedAndLyingHeadersAreRefusedBeforeAnyRead) {
	struct Case {
		const char *name;
		DdsHeader header;
		size_t data_size;
	};
	// Starts from a valid 4 x 4 picture of 32 bits, whose 64 bytes most rows supply, and applies
	// one change, so the refusal can be traced to that change.
	auto header = [](auto change) {
		DdsHeader h;
		h.pixel_flags = 0x41;
		h.bit_count = 32;
		change(h);
		return h;
	};
	const Case cases[] = {
	    {"no width", header([](DdsHeader &h) { h.width = 0; }), 64},
	    {"no height", header([](DdsHeader &h) { h.height = 0; }), 64},
	    {"width past 16 bits", header([](DdsHeader &h) { h.width = 65536; }), 64},
	    {"height past 32 bits of bytes", header([](DdsHeader &h) { h.height = 0xFFFFFFFF; }), 64},
	    {"an image past 2 GiB", header([](DdsHeader &h) {
		     h.pixel_flags = 0x4;
		     h.four_cc = 116;
		     // The largest sides that fit 16 bits, so the check on the sides passes and the size
		     // has to be caught: at 16 bytes a pixel this is about 64 GiB, which would also wrap
		     // in 32 bits.
		     h.width = h.height = 65535;
	     }),
	     64},
	    {"level 1 missing", header([](DdsHeader &h) {
		     h.flags |= vx::test::dds_mip_count_flag;
		     // Two levels need 64 + 16 bytes, and only the first is there.
		     h.mip_count = 2;
	     }),
	     64},
	    {"a lying mip count", header([](DdsHeader &h) {
		     h.flags |= vx::test::dds_mip_count_flag;
		     // Cut to the three levels a 4 x 4 picture can have, this needs 64 + 16 + 4 bytes; the
		     // last 4 are missing.
		     h.mip_count = 1000000;
	     }),
	     64 + 16},
	    {"a cube of non-square faces", header([](DdsHeader &h) {
		     h.caps = 0x1008;
		     h.caps2 = 0x200 | vx::test::dds_all_faces;
		     // The data holds six whole faces of 4 x 2 pixels, 32 bytes each, so the shape alone
		     // is the reason for refusal.
		     h.height = 2;
	     }),
	     6 * 32},
	    {"a cube of no face", header([](DdsHeader &h) {
		     h.caps = 0x1008;
		     // Marked as a cube but with none of the six face bits set, so there would be no image
		     // to list.
		     h.caps2 = 0x200;
	     }),
	     64},
	    {"a cube short of its last face", header([](DdsHeader &h) {
		     h.caps = 0x1008;
		     // One byte short of 6 * 64, which shows that the last face is checked as well as the
		     // first.
		     h.caps2 = 0x200 | vx::test::dds_all_faces;
	     }),
	     5 * 64 + 63},
	    {"a volume of no depth", header([](DdsHeader &h) { h.caps2 = 0x200000; }), 64},
	    {"a volume past 16 bits of depth", header([](DdsHeader &h) {
		     h.caps2 = 0x200000;
		     h.depth = 70000;
	     }),
	     64},
	    {"a volume short of slices", header([](DdsHeader &h) {
		     h.caps2 = 0x200000;
		     // Three slices of 64 bytes need 192, and the row supplies 191.
		     h.depth = 3;
	     }),
	     64 * 3 - 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const TextureFile file = Read(DdsFile(c.header, Bytes(c.data_size)));
		EXPECT_EQ(file.outcome, TextureFile::Damaged);
		// A refusal must also carry a text that says what was wrong.
		EXPECT_STRNE(file.problem, "");
	}
}

TEST(DdsFile, EveryShortenedFileIsRefusedAndOthersAreNotDds) {
	DdsHeader h = WithFourCC(FourCC("DXT1"), 8, 8);
	h.flags |= vx::test::dds_mip_count_flag;
	h.mip_count = 4;
	// The four levels of 8 x 8 in DXT1: 2 x 2 blocks of 8 bytes, then one block for each smaller
	// level.
	const Bytes whole = DdsFile(h, Bytes(32 + 8 + 8 + 8));
	ASSERT_EQ(Read(whole).outcome, TextureFile::Read);
	// From 4 bytes on the magic is complete, so the file counts as DDS and being cut off makes it
	// damaged; any shorter and it cannot be recognised at all.
	for (size_t size = 4; size < whole.size(); ++size)
		EXPECT_EQ(vx::gpu::ReadDdsFile(whole.data(), size).outcome, TextureFile::Damaged) << size;
	for (size_t size = 0; size < 4; ++size)
		EXPECT_EQ(vx::gpu::ReadDdsFile(whole.data(), size).outcome, TextureFile::NotThisFormat) << size;
	// A null pointer is answered with an outcome even when the size claims there are 200 bytes.
	EXPECT_EQ(vx::gpu::ReadDdsFile(nullptr, 200).outcome, TextureFile::NotThisFormat);
	Bytes other = whole;
	// Replaces the space that ends the magic, so all four characters have to match, not just the
	// letters.
	other[3] = 'X';
	EXPECT_EQ(Read(other).outcome, TextureFile::NotThisFormat);
}

} // namespace
