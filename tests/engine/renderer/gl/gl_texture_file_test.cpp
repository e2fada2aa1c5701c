/*
 * Builds DDS and PVR files in memory, writes them to a mounted memory filesystem, loads them
 * through the renderer and reads levels, parameters and texels back from GL. The TextureFiles
 * fixture keeps one texture that the tests load again and again, so a load has to replace whatever
 * the previous one left, including its GL target. The first tests compare uploads with the bytes
 * that went in, and the next ones pin down refusals by their exact log lines. The rest try
 * captures, blits and resizes on cube maps, volumes and formats the engine has no name for, then
 * feed damaged files through the same path.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_texture.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/texture_file_fixtures.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::gpu::Texture;
using vx::test::Bytes;
using vx::test::DdsFile;
using vx::test::DdsHeader;
using vx::test::DdsHeader5x3;
using vx::test::FourCC;
using vx::test::Pattern;
using vx::test::PvrFile;

// The cast is unchecked. It holds because the textures here come from the GL renderer, and it
// gives the tests the GL name, target and formats that the engine's type does not show.
vx::egl::Texture *Gl(Texture *texture) { return static_cast<vx::egl::Texture *>(texture); }

// The errors of a log, without its debug lines.
std::vector<std::string> Errors(vx::test::RecordedLog &log) {
	// Searching backwards from position 0 can match only at the start of a line, so this is a
	// prefix test. Take empties the log, so the debug lines dropped here cannot be looked at
	// afterwards.
	std::vector<std::string> errors;
	for (const std::string &line : log.Take())
		if (line.rfind("error|", 0) == 0)
			errors.push_back(line);
	return errors;
}

// A renderer over a filesystem in memory that the tests write their files into.
class TextureFiles : public vx::test::OpenRenderer {
protected:
	// The filesystem is in place before the renderer opens and is withdrawn only after it has
	// closed.
	void SetUp() override {
		files = new vx::io::Memory;
		filesystem.Mount(files);
		vx::SetFilesystem(&filesystem);
		OpenRenderer::SetUp();
		// This name appears in the messages about blits, resizes and captures, while a failed load
		// is reported under the path of its file.
		texture = renderer->NewTexture("file");
	}
	void TearDown() override {
		// The texture has to go first, while the renderer that made it is still open.
		texture.reset();
		OpenRenderer::TearDown();
		vx::SetFilesystem(nullptr);
	}

	// The handle is destroyed on return, so the file is complete before Load reads it. A failed
	// ASSERT leaves only this function; Load would still go on to the renderer.
	void Write(const char *name, const Bytes &bytes) {
		std::unique_ptr<vx::io::Handle> handle(files->Open(name, vx::io::ModeWrite));
		ASSERT_TRUE(handle);
		handle->Write(bytes.data(), bytes.size());
	}
	bool Load(const char *name, const Bytes &bytes) {
		Write(name, bytes);
		return renderer->LoadNativeTexture(texture, name);
	}
	// Binding takes the texture's own target, but the query takes the given one: a cube map is
	// bound as a whole and asked about face by face. The texture stays bound afterwards.
	GLint Level(GLenum target, GLint level, GLenum name) {
		GLint value = -1;
		glBindTexture(Gl(texture)->gl_target, Gl(texture)->gl_name);
		glGetTexLevelParameteriv(target, level, name, &value);
		return value;
	}
	GLint Parameter(GLenum name) {
		GLint value = -1;
		glBindTexture(Gl(texture)->gl_target, Gl(texture)->gl_name);
		glGetTexParameteriv(Gl(texture)->gl_target, name, &value);
		return value;
	}
	// glGetTexImage is not told the size of the buffer, so the size passed must cover all that GL
	// writes. Rows have to be tightly packed for this: a row of five BGR texels is 15 bytes, and
	// the 45 bytes of a 5 x 3 image suffice only with a pack alignment of 1. Bytes GL leaves alone
	// keep 0xEE and show up in the comparison.
	Bytes Pixels(GLenum target, GLint level, GLenum format, GLenum type, size_t size) {
		Bytes pixels(size, 0xEE);
		glBindTexture(Gl(texture)->gl_target, Gl(texture)->gl_name);
		glGetTexImage(target, level, format, type, pixels.data());
		return pixels;
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> files;
	vx::shared_ptr<Texture> texture;
};

TEST_F(TextureFiles, UncompressedDdsFormatsUploadTheirBytes) {
	// The first two rows carry no code and are told apart by their bit count; the others carry a
	// numeric code and a bit count of 0. InvalidFormat marks forms that GL takes but for which the
	// load sets no engine format.
	struct Case {
		uint32_t pixel_flags, four_cc, bit_count, bytes_per_pixel;
		GLenum internal, pixel_format, pixel_type;
		uint8_t texture_format;
	};
	// Read back with the texture's own format and type, each keeps its bytes; the X8 forms are
	// checked below.
	const Case cases[] = {
	    {0x41, 0, 32, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, Texture::InvalidFormat},
	    {0x40, 0, 24, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, Texture::InvalidFormat},
	    {0x4, 20, 0, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, Texture::InvalidFormat},
	    {0x4, 21, 0, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, Texture::BGRA8},
	    {0x4, 23, 0, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, Texture::InvalidFormat},
	    {0x4, 31, 0, 4, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, Texture::InvalidFormat},
	    {0x4, 32, 0, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, Texture::RGBA8},
	    {0x4, 35, 0, 4, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, Texture::InvalidFormat},
	    {0x4, 36, 0, 8, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, Texture::RGBA16},
	    {0x4, 113, 0, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, Texture::InvalidFormat},
	    {0x4, 116, 0, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT, Texture::RGBAF},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pixel_flags << " " << c.four_cc << " " << c.bit_count);
		const DdsHeader h = DdsHeader5x3(c.pixel_flags, c.four_cc, c.bit_count);
		// Fifteen texels are 5 x 3 with no padding at the row ends, so the three byte forms have
		// 45 bytes and the sixteen byte form 240. The odd width is what would expose an upload
		// that assumes rows aligned to four bytes.
		Bytes data = Pattern(15 * c.bytes_per_pixel);
		// Half floats and floats of small exponents, which GL keeps as they are.
		if (c.four_cc == 113 || c.four_cc == 116)
			for (size_t i = 1; i < data.size(); i += 2)
				data[i] = uint8_t(c.four_cc == 113 ? 0x3C : (i % 4 == 3 ? 0x3F : data[i]));
		ASSERT_TRUE(Load("t.dds", DdsFile(h, data)));
		EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_2D));
		EXPECT_EQ(Gl(texture)->internal_format, c.internal);
		EXPECT_EQ(Gl(texture)->pixel_format, c.pixel_format);
		EXPECT_EQ(Gl(texture)->pixel_type, c.pixel_type);
		EXPECT_EQ(texture->format, c.texture_format);
		EXPECT_EQ(texture->GetWidth(), 5);
		EXPECT_EQ(texture->GetHeight(), 3);
		EXPECT_EQ(Level(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 5);
		EXPECT_EQ(Level(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 3);
		// With GL's default maximum level a texture of one level would be incomplete under a
		// mipmapping filter, so the load has to lower it to 0.
		EXPECT_EQ(Parameter(GL_TEXTURE_MAX_LEVEL), 0);
		EXPECT_FALSE(texture->flags & Texture::FlagMipmaps);
		EXPECT_EQ(Pixels(GL_TEXTURE_2D, 0, c.pixel_format, c.pixel_type, data.size()), data);
	}
}

// Packed forms are little endian: 0x00, 0xF8 is 0xF800, whose top five bits are all set, giving
// red 255. The four bytes of code 31 make 0xC00003FF, with ten red bits and both alpha bits set.
// Code 35 has the same low bits but reads them as blue, with alpha 0. In the X forms the fourth
// byte, 44, must be ignored and alpha read as 255.
TEST_F(TextureFiles, DdsChannelsLandWhereTheirNamesSay) {
	struct Case {
		uint32_t four_cc;
		Bytes pixel, rgba;
	};
	// One pixel of each packed or padded form, read back as R, G, B, A bytes.
	const Case cases[] = {
	    {22, {11, 22, 33, 44}, {33, 22, 11, 255}},        // B, G, R, X
	    {33, {11, 22, 33, 44}, {11, 22, 33, 255}},        // R, G, B, X
	    {23, {0x00, 0xF8}, {255, 0, 0, 255}},             // red in the high five bits
	    {23, {0x1F, 0x00}, {0, 0, 255, 255}},             // blue in the low five bits
	    {31, {0xFF, 0x03, 0x00, 0xC0}, {255, 0, 0, 255}}, // red in the low ten bits
	    {35, {0xFF, 0x03, 0x00, 0x00}, {0, 0, 255, 0}},   // blue in the low ten bits
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.four_cc);
		DdsHeader h;
		h.four_cc = c.four_cc;
		h.width = h.height = 1;
		ASSERT_TRUE(Load("t.dds", DdsFile(h, c.pixel)));
		EXPECT_EQ(Pixels(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 4), c.rgba);
	}
}

TEST_F(TextureFiles, CompressedDdsUploadsEachStoredLevel) {
	// Without this extension the loads would fail for a reason that has nothing to do with the
	// reader.
	ASSERT_TRUE(epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc"));
	struct Case {
		uint32_t four_cc;
		GLenum internal;
		uint32_t block_bytes;
	};
	for (const Case &c : {Case{FourCC("DXT1"), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
	                      Case{FourCC("DXT3"), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
	                      Case{FourCC("DXT5"), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16}}) {
		SCOPED_TRACE(c.four_cc);
		DdsHeader h;
		h.four_cc = c.four_cc;
		h.width = h.height = 256;
		h.flags |= vx::test::dds_mip_count_flag;
		h.mip_count = 9;
		// Blocks cover 4 x 4 texels, so 256 x 256 takes 64 x 64 = 4096 of them, and the levels of
		// 4, 2 and 1 texels still take one whole block each. The list adds up to the 5463 blocks
		// written below.
		const std::vector<GLint> blocks = {4096, 1024, 256, 64, 16, 4, 1, 1, 1};
		ASSERT_TRUE(Load("t.dds", DdsFile(h, Pattern(5463 * c.block_bytes))));
		EXPECT_EQ(Gl(texture)->internal_format, c.internal);
		// Compressed data has no separate pixel format or type, so the same value stands in all
		// three fields.
		EXPECT_EQ(Gl(texture)->pixel_format, c.internal);
		EXPECT_EQ(Gl(texture)->pixel_type, c.internal);
		EXPECT_EQ(Parameter(GL_TEXTURE_MAX_LEVEL), 8);
		EXPECT_TRUE(texture->flags & Texture::FlagMipmaps);
		for (GLint level = 0; level < 9; ++level) {
			EXPECT_EQ(Level(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE),
			          blocks[level] * GLint(c.block_bytes))
			    << level;
			EXPECT_EQ(Level(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH), 256 >> level);
			EXPECT_EQ(GLenum(Level(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT)), c.internal);
		}
	}
}

// Colour 0 being the larger number selects the opaque four colour mode of DXT1; in the other mode
// one index means transparent black.
TEST_F(TextureFiles, ADxt1BlockDecodesToItsColour) {
	DdsHeader h;
	h.four_cc = FourCC("DXT1");
	// Colour 0 pure red above colour 1 black; every index 0.
	ASSERT_TRUE(Load("t.dds", DdsFile(h, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0})));
	// The default header gives a 4 x 4 image, one block, which decodes to 16 RGBA texels or 64
	// bytes.
	const Bytes pixels = Pixels(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 64);
	for (size_t i = 0; i < 64; i += 4)
		EXPECT_EQ(Bytes(pixels.begin() + long(i), pixels.begin() + long(i) + 4), (Bytes{255, 0, 0, 255})) << i;
}

TEST_F(TextureFiles, DdsCubeMapsUploadEachFaceAndGenerateTheirChains) {
	DdsHeader h;
	h.pixel_flags = 0x41;
	h.bit_count = 32;
	h.width = h.height = 2;
	h.caps = 0x1008;
	h.caps2 = 0x200 | vx::test::dds_all_faces;
	h.flags |= vx::test::dds_mip_count_flag;
	h.mip_count = 2;
	// Each face: a 2 x 2 level of its own colour, then a 1 x 1 level the reader passes over.
	Bytes data;
	// Face 3, for example, is four texels of 30, 103, 7, 255. Being uniform, a face averages to
	// exactly the same value at 1 x 1. The extra level makes each face 20 bytes long in the file,
	// so a reader that moved on by only 16 would take the bytes 1, 2, 3, 4 for the start of the
	// next face.
	for (uint8_t face = 0; face < 6; ++face) {
		for (int i = 0; i < 4; ++i)
			data.insert(data.end(), {uint8_t(10 * face), uint8_t(100 + face), 7, 255});
		data.insert(data.end(), {1, 2, 3, 4});
	}
	ASSERT_TRUE(Load("cube.dds", DdsFile(h, data)));
	EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_CUBE_MAP));
	EXPECT_TRUE(texture->flags & Texture::FlagMipmaps);
	// Clamping on all three axes keeps filtering from wrapping round to the opposite edge of a
	// face.
	EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
	EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
	EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
	for (uint8_t face = 0; face < 6; ++face) {
		SCOPED_TRACE(int(face));
		// The six face targets are consecutive values, in the same order as the faces lie in the
		// file.
		const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
		EXPECT_EQ(Level(target, 0, GL_TEXTURE_WIDTH), 2);
		// The generated level is the face's colour, not the stored 1 x 1 level.
		EXPECT_EQ(Pixels(target, 1, GL_BGRA, GL_UNSIGNED_BYTE, 4),
		          (Bytes{uint8_t(10 * face), uint8_t(100 + face), 7, 255}));
	}
}

TEST_F(TextureFiles, CompressedDdsCubeMapsGenerateTheirChains) {
	DdsHeader h;
	h.four_cc = FourCC("DXT1");
	h.width = h.height = 8;
	h.caps = 0x1008;
	h.caps2 = 0x200 | vx::test::dds_all_faces;
	Bytes data;
	// An 8 x 8 face is four blocks, and the file stores no smaller level. Level 3, the 1 x 1 one
	// read below, can only come from generation; a solid red face stays red all the way down.
	for (int face = 0; face < 6; ++face)
		for (int block = 0; block < 4; ++block)
			data.insert(data.end(), {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
	ASSERT_TRUE(Load("cube.dds", DdsFile(h, data)));
	EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_CUBE_MAP));
	for (uint8_t face = 0; face < 6; ++face)
		EXPECT_EQ(Pixels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 3, GL_RGBA, GL_UNSIGNED_BYTE, 4),
		          (Bytes{255, 0, 0, 255}))
		    << int(face);
}

TEST_F(TextureFiles, DdsVolumesUploadEveryLevelWithItsSlices) {
	DdsHeader h;
	h.four_cc = 32;
	h.width = 2;
	h.height = 2;
	h.depth = 2;
	h.mip_count = 2;
	h.caps2 = 0x200000;
	// The first level is 2 x 2 x 2 texels of four bytes, 32 in all, and the second is a single
	// texel. Depth halves along with width and height, as the slice counts of 2 and 1 below show.
	const Bytes data = Pattern(32 + 4);
	ASSERT_TRUE(Load("volume.dds", DdsFile(h, data)));
	EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_3D));
	EXPECT_EQ(texture->depth, 2);
	// Stored levels of a volume raise the maximum level in GL but do not set the mipmap flag,
	// unlike those of a flat texture.
	EXPECT_FALSE(texture->flags & Texture::FlagMipmaps);
	EXPECT_EQ(Parameter(GL_TEXTURE_MAX_LEVEL), 1);
	EXPECT_EQ(Level(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH), 2);
	EXPECT_EQ(Level(GL_TEXTURE_3D, 1, GL_TEXTURE_DEPTH), 1);
	EXPECT_EQ(Pixels(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 32), Bytes(data.begin(), data.begin() + 32));
	EXPECT_EQ(Pixels(GL_TEXTURE_3D, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4), Bytes(data.begin() + 32, data.end()));
}

TEST_F(TextureFiles, PvrTypesUploadTheirLevelsUpToTheDataSize) {
	struct Case {
		uint32_t code, bytes_per_pixel;
		GLenum internal, pixel_format, pixel_type;
	};
	for (const Case &c :
	     {Case{0x10, 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, Case{0x12, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
	      Case{0x13, 2, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, Case{0x15, 3, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE}}) {
		SCOPED_TRACE(c.code);
		// 4 x 2 then 2 x 1: the data size stops the chain before 1 x 1.
		const size_t level0 = 8 * c.bytes_per_pixel, level1 = 2 * c.bytes_per_pixel;
		const Bytes data = Pattern(level0 + level1);
		// R16 matches none of the forms loaded here, so finding it again afterwards proves that a
		// PVR load does not write this field. Later tests build on that.
		texture->format = Texture::R16;
		ASSERT_TRUE(Load("t.pvr", PvrFile(c.code, 4, 2, 3, uint32_t(data.size()), data)));
		EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_2D));
		EXPECT_EQ(Gl(texture)->internal_format, c.internal);
		EXPECT_EQ(Gl(texture)->pixel_format, c.pixel_format);
		EXPECT_EQ(Gl(texture)->pixel_type, c.pixel_type);
		EXPECT_EQ(texture->format, Texture::R16) << "the format field is left as it was";
		EXPECT_TRUE(texture->flags & Texture::FlagMipmaps);
		EXPECT_EQ(Parameter(GL_TEXTURE_MAX_LEVEL), 1) << "the chain ends where the data does";
		EXPECT_EQ(Pixels(GL_TEXTURE_2D, 0, c.pixel_format, c.pixel_type, level0),
		          Bytes(data.begin(), data.begin() + long(level0)));
		EXPECT_EQ(Pixels(GL_TEXTURE_2D, 1, c.pixel_format, c.pixel_type, level1),
		          Bytes(data.begin() + long(level0), data.end()));
	}
}

TEST_F(TextureFiles, PvrChainsStopAtTheDataSizeAndAnEmptyOneStillLoads) {
	vx::test::RecordedLog log;
	// At four bytes a texel the levels take 8192, 2048, 512, 128, 32 and 8 bytes, exactly 10920
	// together. The header asks for seven levels, but the 1 x 1 level would need 4 bytes more, so
	// the chain ends at level 5 and no line for level 6 is logged.
	ASSERT_TRUE(Load("t.pvr", PvrFile(0x12, 64, 32, 7, 10920, Bytes(10920))));
	const std::vector<GLint> widths = {64, 32, 16, 8, 4, 2};
	for (GLint level = 0; level < 6; ++level)
		EXPECT_EQ(Level(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH), widths[level]);
	EXPECT_EQ(Parameter(GL_TEXTURE_MAX_LEVEL), 5);
	std::vector<std::string> lines = log.Take();
	EXPECT_NE(std::find(lines.begin(), lines.end(), "debug|Mip 5 size: 8"), lines.end());
	EXPECT_EQ(std::find(lines.begin(), lines.end(), "debug|Mip 6 size: 4"), lines.end());

	// A data size of 0 is not an error: the dimensions come from the header and the load succeeds
	// with no mipmaps. The log was emptied above, so the check for errors below covers only this
	// file.
	ASSERT_TRUE(Load("empty.pvr", PvrFile(0x12, 64, 32, 1, 0)));
	EXPECT_EQ(texture->GetWidth(), 64);
	EXPECT_FALSE(texture->flags & Texture::FlagMipmaps);
	EXPECT_TRUE(Errors(log).empty());
}

TEST_F(TextureFiles, RefusedFilesLogWhyAndLeaveNoTextureLoaded) {
	struct Case {
		const char *name;
		Bytes bytes;
		std::vector<std::string> errors;
	};
	// The default header describes 4 x 4 texels. At four bytes each that is 64 bytes, so the 63
	// given below fall short by one.
	DdsHeader truncated;
	truncated.four_cc = 32;
	DdsHeader dx10;
	dx10.four_cc = FourCC("DX10");
	DdsHeader compressed_volume;
	compressed_volume.four_cc = FourCC("DXT1");
	compressed_volume.caps2 = 0x200000;
	compressed_volume.depth = 1;
	// Only two of the six face bits are set, and the data holds just those two faces, 2 x 64
	// bytes. The file is therefore complete, and it is the cube map itself that is turned down.
	DdsHeader partial_cube;
	partial_cube.four_cc = 32;
	partial_cube.caps = 0x1008;
	partial_cube.caps2 = 0x200 | 0x1000 | 0x8000;
	// The width has to exceed the largest texture size of the GL in use for this case to be
	// refused. A height of 1 keeps the file down to 80000 bytes.
	DdsHeader huge;
	huge.four_cc = 32;
	huge.width = 20000;
	huge.height = 1;
	// An empty list means the load returns false without an error line: the DX10 code, a name that
	// is neither DDS nor PVR, and a file shorter than its own magic. The others must log exactly
	// one line. Code 0x18 appears there in decimal, as 24, and the compressed volume fails because
	// S3TC blocks are not accepted for 3D textures.
	const Case cases[] = {
	    {"a.pvr", PvrFile(0x18, 8, 8, 1, 32, Bytes(32)), {"error|Unsupported PVR format mask (24) in 'a.pvr'"}},
	    {"b.pvr",
	     PvrFile(0x12, 8, 8, 1, 256, Bytes(255)),
	     {"error|Cannot read PVR file 'b.pvr': the data is truncated"}},
	    {"c.dds", DdsFile(truncated, Bytes(63)), {"error|Cannot read DDS file 'c.dds': the data is truncated"}},
	    {"d.dds", DdsFile(dx10, Bytes(64)), {}},
	    {"e.dds",
	     DdsFile(compressed_volume, Bytes(8)),
	     {"error|Cannot create texture 'e.dds', OpenGL refused its storage"}},
	    {"f.dds", DdsFile(huge, Bytes(20000 * 4)), {"error|Cannot create texture 'f.dds', OpenGL refused its storage"}},
	    // No cube map's chain can be generated without all six faces.
	    {"i.dds",
	     DdsFile(partial_cube, Bytes(128)),
	     {"error|Cannot create texture 'i.dds', OpenGL refused its storage"}},
	    {"g.png", Pattern(300), {}},
	    {"h.dds", Bytes{'D', 'D', 'S'}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		vx::test::RecordedLog log;
		EXPECT_FALSE(Load(c.name, c.bytes));
		EXPECT_EQ(Errors(log), c.errors);
		EXPECT_FALSE(texture->IsReady());
		// Where GL refuses the storage, the renderer has to read the resulting error itself, or it
		// would surface in some later and unrelated check.
		EXPECT_EQ(GLenum(glGetError()), GLenum(GL_NO_ERROR));
	}
	// A file that does not exist, a null name and a null texture all have to come back as a plain
	// false.
	EXPECT_FALSE(renderer->LoadNativeTexture(texture, "missing.dds"));
	EXPECT_FALSE(renderer->LoadNativeTexture(texture, nullptr));
	EXPECT_FALSE(renderer->LoadNativeTexture(nullptr, "a.pvr"));
}

// Six faces of 2 x 2 BGRA texels, each face its own colour.
Bytes CubeFaces() {
	Bytes data;
	// The red byte numbers the texels 0 to 3, so a face that came back flipped or reordered would
	// differ from this one, which a uniform colour could not show.
	for (uint8_t face = 0; face < 6; ++face)
		for (int i = 0; i < 4; ++i)
			data.insert(data.end(), {uint8_t(10 * face), uint8_t(100 + face), uint8_t(i), 255});
	return data;
}

Bytes CubeFile() {
	DdsHeader h;
	// This code loads as Texture::BGRA8, a format a picture can hold, so captures of this cube map
	// succeed where those of a BGR one are refused.
	h.four_cc = 21;
	h.width = h.height = 2;
	h.caps = 0x1008;
	h.caps2 = 0x200 | vx::test::dds_all_faces;
	return DdsFile(h, CubeFaces());
}

// A 64 x 64 x 16 RGBA volume: its slices together are sixteen times a picture of its side.
DdsHeader VolumeHeader() {
	DdsHeader h;
	h.four_cc = 32;
	h.width = h.height = 64;
	h.depth = 16;
	h.caps2 = 0x200000;
	return h;
}

TEST_F(TextureFiles, ACubeMapOrAVolumeCapturesItsFirstFaceOrSlice) {
	struct Case {
		const char *name;
		Bytes file, first;
		uint32_t side;
	};
	// One slice is 64 x 64 x 4 = 16384 bytes, while GL hands back a 3D level with all its slices,
	// 262144 bytes here. The capture must neither let that overrun the picture nor return more
	// than the first slice. For the cube map the first face is 16 of the 96 bytes.
	const Bytes volume = Pattern(64 * 64 * 16 * 4), faces = CubeFaces();
	const Case cases[] = {
	    {"cube.dds", CubeFile(), Bytes(faces.begin(), faces.begin() + 16), 2},
	    {"volume.dds", DdsFile(VolumeHeader(), volume), Bytes(volume.begin(), volume.begin() + 64 * 64 * 4), 64},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The same texture turns from a cube map into a volume here. A GL name keeps the target it
		// was first bound to, so the load cannot simply reuse the old name.
		ASSERT_TRUE(Load(c.name, c.file));
		vx::Picture picture;
		ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
		EXPECT_EQ(picture.GetWidth(), c.side);
		EXPECT_EQ(picture.GetHeight(), c.side);
		ASSERT_EQ(picture.GetBufferSize(), c.first.size());
		EXPECT_EQ(Bytes(picture.GetData(), picture.GetData() + picture.GetBufferSize()), c.first);
	}
	EXPECT_EQ(GLenum(glGetError()), GLenum(GL_NO_ERROR));
}

TEST_F(TextureFiles, TwoDimensionalOperationsOnACubeOrAVolumeAreRefusedAndTouchNoOtherTexture) {
	const Bytes four = Pattern(4 * 4 * 4);
	// This texture is the witness: an operation that fell back on GL_TEXTURE_2D without binding
	// its own texture would change this one instead.
	vx::shared_ptr<Texture> other(
	    renderer->NewTexture("other", 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	struct Case {
		const char *name;
		Bytes file;
		const char *kind;
	};
	for (const Case &c : {Case{"cube.dds", CubeFile(), "a cube map"},
	                      Case{"volume.dds", DdsFile(VolumeHeader(), Pattern(64 * 64 * 16 * 4)), "a volume texture"}}) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(Load(c.name, c.file));
		const uint16_t width = texture->GetWidth();
		// The other texture is the one bound on GL_TEXTURE_2D last.
		renderer->BlitTexture(other, four.data(), four.size(), 4, 4, 0, 0);
		// The recording starts after the load and the blit into the other texture, so only the
		// three refusals can be in it.
		vx::test::RecordedLog log;
		renderer->ResizeTexture(texture, 1024, 1024);
		renderer->BlitTexture(texture, four.data(), four.size(), 2, 2, 0, 0);
		renderer->BlitTextureBackground(texture, four.data(), four.size(), 2, 2, 0, 0, 0);
		const std::string name = "texture 'file', it is " + std::string(c.kind);
		EXPECT_EQ(Errors(log),
		          (std::vector<std::string>{"error|Cannot resize " + name, "error|Cannot blit into " + name,
		                                    "error|Cannot blit into " + name}));
		// A refused resize must leave the old dimensions in place and must not mark the texture as
		// failed.
		EXPECT_EQ(texture->GetWidth(), width);
		EXPECT_FALSE(texture->IsFailed());
		// Mipmaps and the shadow map settings take the texture's own target.
		renderer->GenerateTextureMipmap(texture);
		renderer->ConfigureTextureAsShadowMap(texture);
		EXPECT_EQ(Parameter(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
		EXPECT_EQ(GLenum(glGetError()), GLenum(GL_NO_ERROR));

		// A stray resize to 1024 would show in the width, a stray blit in the bytes, and stray
		// shadow map settings in the compare mode, which is GL_NONE by default.
		vx::Picture picture;
		ASSERT_TRUE(renderer->CaptureTexture(other, picture));
		EXPECT_EQ(picture.GetWidth(), 4u);
		EXPECT_EQ(Bytes(picture.GetData(), picture.GetData() + picture.GetBufferSize()), four);
		glBindTexture(GL_TEXTURE_2D, Gl(other)->gl_name);
		GLint compare = -1;
		glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
		EXPECT_EQ(compare, GL_NONE);
	}
}

TEST_F(TextureFiles, BlitsIntoTexturesWithoutAnEngineFormatCountTheBytesGlReads) {
	DdsHeader bgr = DdsHeader5x3(0x40, 0, 24);
	bgr.width = bgr.height = 8;
	DdsHeader dxt1;
	dxt1.four_cc = FourCC("DXT1");
	// A texel of 0 marks the compressed case, where no number of bytes would be enough because the
	// format takes no raw pixels.
	struct Case {
		const char *name;
		Bytes file;
		uint8_t kept_format;
		uint32_t texel;
	};
	// The PVR loads leave the engine format as it was: R16 would count two bytes where GL reads four.
	const Case cases[] = {
	    {"bgr.dds", DdsFile(bgr, Pattern(8 * 8 * 3)), Texture::InvalidFormat, 3},
	    {"rgb565.pvr", PvrFile(0x13, 8, 8, 1, 128, Bytes(128)), Texture::InvalidFormat, 2},
	    {"rgba.pvr", PvrFile(0x12, 8, 8, 1, 256, Bytes(256)), Texture::R16, 4},
	    {"dxt1.dds", DdsFile(dxt1, Bytes(8)), Texture::InvalidFormat, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The value is set before the load because a PVR load keeps it; that is how the engine's
		// format and the GL format come to disagree.
		texture->format = c.kept_format;
		ASSERT_TRUE(Load(c.name, c.file));
		const uint32_t side = texture->GetWidth();
		vx::BinaryBlob small;
		// For an 8 x 8 texture 16 bytes are too few in each raw format, which need 192, 128 and
		// 256. Both blit functions get the same blob and must each log one refusal, hence the pair
		// of equal lines below.
		const Bytes sixteen = Pattern(16);
		ASSERT_TRUE(small.Write(sixteen.data(), sixteen.size()));
		vx::test::RecordedLog log;
		renderer->BlitTexture(texture, small, side, side, 0, 0);
		renderer->BlitTextureBackground(texture, small, side, side, 0, 0);
		const std::string refusal = c.texel ? "debug|BlitTexture error: not enough data provided"
		                                    : "error|Cannot blit into texture 'file', its format takes no "
		                                      "uncompressed pixels";
		EXPECT_EQ(log.Take(), (std::vector<std::string>{refusal, refusal}));
		if (!c.texel)
			continue;
		// Exactly the bytes GL reads are taken.
		const Bytes full = Pattern(size_t(c.texel) * side * side, 9);
		renderer->BlitTexture(texture, full.data(), full.size(), side, side, 0, 0);
		EXPECT_TRUE(log.Take().empty());
		EXPECT_EQ(Pixels(GL_TEXTURE_2D, 0, Gl(texture)->pixel_format, Gl(texture)->pixel_type, full.size()), full);
	}
	EXPECT_EQ(GLenum(glGetError()), GLenum(GL_NO_ERROR));
}

TEST_F(TextureFiles, ACaptureIsRefusedWhenTheTexelsFitNoPictureOfTheFormat) {
	DdsHeader bgr = DdsHeader5x3(0x40, 0, 24);
	DdsHeader dxt1_cube;
	dxt1_cube.four_cc = FourCC("DXT1");
	dxt1_cube.width = dxt1_cube.height = 4;
	dxt1_cube.caps = 0x1008;
	dxt1_cube.caps2 = 0x200 | vx::test::dds_all_faces;
	DdsHeader bgr_cube = DdsHeader5x3(0x40, 0, 24);
	bgr_cube.width = bgr_cube.height = 2;
	bgr_cube.caps = 0x1008;
	bgr_cube.caps2 = 0x200 | vx::test::dds_all_faces;
	struct Case {
		const char *name;
		Bytes file;
		uint8_t kept_format;
	};
	// The PVR load leaves the engine format as it was: R16, whose texels are not those read.
	const Case cases[] = {
	    {"rgba.pvr", PvrFile(0x12, 64, 64, 1, 64 * 64 * 4, Bytes(64 * 64 * 4)), Texture::R16},
	    {"bgr.dds", DdsFile(bgr, Pattern(5 * 3 * 3)), Texture::InvalidFormat},
	    {"dxt1 cube.dds", DdsFile(dxt1_cube, Bytes(6 * 8)), Texture::InvalidFormat},
	    {"bgr cube.dds", DdsFile(bgr_cube, Pattern(6 * 2 * 2 * 3)), Texture::InvalidFormat},
	};
	// Each of these files loads without trouble; only the capture is refused. It needs an engine
	// format whose texel size agrees with what GL returns: R16 counts two bytes where the texels
	// have four, and the BGR and DXT1 textures have no engine format at all.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		texture->format = c.kept_format;
		ASSERT_TRUE(Load(c.name, c.file));
		vx::test::RecordedLog log;
		vx::Picture picture;
		EXPECT_FALSE(renderer->CaptureTexture(texture, picture));
		EXPECT_EQ(Errors(log),
		          std::vector<std::string>{"error|Cannot capture texture 'file', its texels fit no picture format"});
	}
}

// Every texture file the fuzzers start from, whole, cut short and with each header field made
// hostile, goes through the whole GL path: the upload, a capture and blits. None may write or
// read past its memory.
TEST_F(TextureFiles, EverySeedAndDamagedVariantUploadsCapturesAndBlitsSafely) {
	// The variable must be set, or the test fails rather than being skipped. The seed folders are
	// found relative to it, four levels up.
	const char *data_folder = std::getenv("MORVANE_TEST_DATA");
	ASSERT_NE(data_folder, nullptr);
	const std::filesystem::path seeds = std::filesystem::path(data_folder) / "../../../../fuzz/seeds";
	const Bytes pixels = Pattern(16 * 16 * 16);
	size_t files = 0;
	for (const char *kind : {"texture_file_dds", "texture_file_pvr"})
		for (const auto &entry : std::filesystem::directory_iterator(seeds / kind)) {
			std::ifstream stream(entry.path(), std::ios::binary);
			const Bytes seed((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
			ASSERT_FALSE(seed.empty()) << entry.path();
			std::vector<Bytes> variants = {seed};
			for (size_t cut : {size_t(4), seed.size() / 2, seed.size() - 1})
				variants.emplace_back(seed.begin(), seed.begin() + long(cut));
			// The header is 128 bytes for DDS and 52 for PVR, or the whole file if that is
			// shorter.
			const size_t header = std::min<size_t>(seed.size(), std::string(kind).ends_with("dds") ? 128 : 52);
			// The first four bytes are left intact. From there one field at a time is overwritten
			// in a fresh copy of the seed, so damage never adds up: 31 fields with four values
			// each for a full DDS header, 12 for a PVR one.
			for (size_t at = 4; at + 4 <= header; at += 4)
				for (uint32_t value : {0u, 1u, 0x10000u, 0xFFFFFFFFu}) {
					Bytes damaged = seed;
					vx::test::PutLittleEndian32(damaged, at, value);
					variants.push_back(damaged);
				}
			for (const Bytes &file : variants) {
				SCOPED_TRACE(testing::Message() << entry.path().filename() << " of " << file.size() << " bytes");
				vx::test::RecordedLog quiet;
				const std::string name = "seed." + std::string(std::string(kind).ends_with("dds") ? "dds" : "pvr");
				// Refusing a damaged file is a good outcome; only those that load go on to the
				// steps below.
				if (!Load(name.c_str(), file))
					continue;
				++files;
				vx::Picture picture;
				if (renderer->CaptureTexture(texture, picture))
					EXPECT_EQ(picture.GetBufferSize(), vx::Picture::GetBytesPerPixel(picture.GetFormat()) *
					                                       picture.GetWidth() * picture.GetHeight());
				// Loading and capturing must leave GL without errors, even for damaged files.
				EXPECT_EQ(GLenum(glGetError()), GLenum(GL_NO_ERROR));
				// The 4096 bytes are enough for 16 x 16 texels of the widest form, sixteen bytes
				// each. The next call offers 16 bytes for the whole texture instead, to test the
				// size check.
				renderer->BlitTexture(texture, pixels.data(), pixels.size(), 16, 16, 0, 0);
				renderer->BlitTexture(texture, pixels.data(), 16, texture->GetWidth(), texture->GetHeight(), 0, 0);
				renderer->ResizeTexture(texture, 8, 8);
				// Whether GL takes the pixels or makes a chain for the format is its own matter (a
				// refusal is an error it records); only safety is asked here.
				renderer->GenerateTextureMipmap(texture);
				// Reads away an error the steps above may have left, so that it is not blamed on
				// the next variant.
				glGetError();
			}
		}
	EXPECT_GE(files, 6u) << "each seed itself loads";
}

TEST_F(TextureFiles, LoadTextureMakesADdsFileReady) {
	DdsHeader h;
	h.four_cc = 21;
	h.width = 2;
	h.height = 1;
	Write("two.dds", DdsFile(h, {1, 2, 3, 4, 5, 6, 7, 8}));
	// Here the renderer creates the texture itself instead of filling the fixture's one, and it
	// must be ready as soon as the call returns. The local pointer is released at the end of the
	// test body, before TearDown closes the renderer.
	vx::shared_ptr<Texture> loaded = renderer->LoadTexture("two.dds");
	ASSERT_NE(loaded, nullptr);
	EXPECT_TRUE(loaded->IsReady());
	EXPECT_EQ(loaded->GetWidth(), 2);
	EXPECT_EQ(loaded->format, Texture::BGRA8);
}

} // namespace
