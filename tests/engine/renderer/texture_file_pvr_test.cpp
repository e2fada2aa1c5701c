/*
 * Checks a PVR reader on files built in memory. Read hands a built file to ReadPvrFile, and Sizes
 * turns the levels found into a plain list to compare. The cases share one picture of the file: a
 * 52-byte header, then mip levels back to back, with the header's data size deciding how many are
 * wanted. The outcome tells foreign, damaged and unsupported files apart.
 */
#include "engine/renderer/texture_file_pvr.h"

#include "tests/engine/renderer/texture_file_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vx::gpu::TextureFile;
using vx::gpu::TextureFileFormat;
using vx::test::Bytes;
using vx::test::PvrFile;

TextureFile Read(const Bytes &bytes) { return vx::gpu::ReadPvrFile(bytes.data(), bytes.size()); }

std::vector<uint64_t> Sizes(const TextureFile &file) {
	std::vector<uint64_t> sizes;
	for (uint32_t i = 0; i < file.image_count; ++i)
		sizes.push_back(file.images[i].size);
	return sizes;
}

TEST(PvrFile, EachAcceptedTypeGivesItsLayout) {
	struct Case {
		uint32_t code;
		TextureFileFormat format;
		// Width 3 gives 2- and 3-byte pixels rows of 6 and 9 bytes, which shows that rows are not
		// padded: RGB8 takes 9 * 2 = 18 bytes, where rows rounded up to 4 would take 24.
		uint64_t bytes_of_3x2;
	};
	for (const Case &c :
	     {Case{0x10, TextureFileFormat::RGBA4444, 12}, Case{0x12, TextureFileFormat::RGBA8Unsized, 24},
	      Case{0x13, TextureFileFormat::R5G6B5Unsized, 12}, Case{0x15, TextureFileFormat::RGB8Unsized, 18}}) {
		SCOPED_TRACE(c.code);
		const TextureFile file = Read(PvrFile(c.code, 3, 2, 1, uint32_t(c.bytes_of_3x2), Bytes(c.bytes_of_3x2)));
		ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
		EXPECT_EQ(file.format, c.format);
		EXPECT_EQ(file.texture_format, TextureFile::keep_texture_format);
		EXPECT_EQ(file.width, 3u);
		EXPECT_EQ(file.height, 2u);
		EXPECT_EQ(file.header_length, 52u);
		EXPECT_EQ(Sizes(file), std::vector<uint64_t>{c.bytes_of_3x2});
		EXPECT_EQ(file.images[0].offset, 52u);
		EXPECT_FALSE(file.mipmaps);
	}
}

TEST(PvrFile, CompressedAndUnknownTypesAreRefusedWithTheirCode) {
	for (uint32_t code : {0x00u, 0x11u, 0x14u, 0x16u, 0x18u, 0x19u, 0x36u, 0xFFu}) {
		SCOPED_TRACE(code);
		// 256 bytes hold 8 * 8 pixels of 4 bytes, the largest accepted size, so a refusal comes
		// from the code and not from missing data.
		const TextureFile file = Read(PvrFile(code, 8, 8, 1, 256, Bytes(256)));
		EXPECT_EQ(file.outcome, TextureFile::UnsupportedFormat);
		EXPECT_EQ(file.format_code, code);
		// The header is still read, for its log line.
		EXPECT_EQ(file.width, 8u);
	}
}

// A level is read whole if it starts before the data size. With 8193, level 1 starts at 8192 and
// counts with all its 2048 bytes; with 10920, the sixth level ends exactly there and the seventh
// is left out.
TEST(PvrFile, LevelsFollowUntilTheDataSizeWithinTheFullChain) {
	struct Case {
		const char *name;
		uint32_t width, height, mip_count, data_size;
		std::vector<uint64_t> sizes;
	};
	const Case cases[] = {
	    {"six of seven levels", 64, 32, 7, 10920, {8192, 2048, 512, 128, 32, 8}},
	    {"no data", 64, 32, 7, 0, {}},
	    {"a data size inside level 1", 64, 32, 7, 8193, {8192, 2048}},
	    {"a data size past the full chain", 4, 4, 3, 0xFFFFFFFF, {64, 16, 4}},
	    {"a non-square chain", 4, 1, 3, 1000, {16, 8, 4}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const TextureFile file = Read(PvrFile(0x12, c.width, c.height, c.mip_count, c.data_size, Bytes(12000)));
		ASSERT_EQ(file.outcome, TextureFile::Read) << file.problem;
		EXPECT_EQ(Sizes(file), c.sizes);
		EXPECT_EQ(file.level_count, c.sizes.size());
		EXPECT_EQ(file.announced_levels, c.mip_count);
		EXPECT_EQ(file.mipmaps, c.mip_count > 1);
		uint64_t offset = 52;
		for (uint32_t i = 0; i < file.image_count; ++i) {
			EXPECT_EQ(file.images[i].offset, offset);
			EXPECT_EQ(file.images[i].level, i);
			offset += file.images[i].size;
		}
	}
}

TEST(PvrFile, DamagedAndLyingHeadersAreRefused) {
	struct Case {
		const char *name;
		uint32_t width, height, data_size;
		size_t stored;
	};
	// The header announces one level, yet a data size of 80 still asks for the 16 bytes of level 1
	// behind the 64 of level 0.
	const Case cases[] = {
	    {"no width", 0, 4, 64, 64},
	    {"no height", 4, 0, 64, 64},
	    {"width past 16 bits", 65536, 1, 64, 64},
	    {"height past 32 bits of bytes", 1, 0xFFFFFFFF, 64, 64},
	    {"level 0 short by a byte", 4, 4, 64, 63},
	    {"level 1 missing", 4, 4, 80, 64},
	    {"a data size far past the file", 256, 256, 0xFFFFFFFF, 1000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const TextureFile file = Read(PvrFile(0x12, c.width, c.height, 1, c.data_size, Bytes(c.stored)));
		EXPECT_EQ(file.outcome, TextureFile::Damaged);
		EXPECT_STRNE(file.problem, "");
	}
}

TEST(PvrFile, EveryShortenedFileIsRefusedAndOthersAreNotPvr) {
	const Bytes whole = PvrFile(0x15, 4, 4, 3, 48 + 12 + 3, Bytes(63));
	ASSERT_EQ(Read(whole).outcome, TextureFile::Read);
	// From 52 bytes on the header is complete, so a missing tail counts as damage.
	for (size_t size = 52; size < whole.size(); ++size)
		EXPECT_EQ(vx::gpu::ReadPvrFile(whole.data(), size).outcome, TextureFile::Damaged) << size;
	for (size_t size = 0; size < 52; ++size)
		EXPECT_EQ(vx::gpu::ReadPvrFile(whole.data(), size).outcome, TextureFile::NotThisFormat) << size;
	EXPECT_EQ(vx::gpu::ReadPvrFile(nullptr, 100).outcome, TextureFile::NotThisFormat);
	Bytes other = whole;
	other[47] = '?';
	EXPECT_EQ(Read(other).outcome, TextureFile::NotThisFormat);
}

} // namespace
