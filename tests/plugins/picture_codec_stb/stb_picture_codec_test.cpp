/*
 * Runs the picture codec through a PictureIO registry of the fixture's own, with the saved files
 * kept in memory. Most tests walk a table: each row is saved or loaded by codec name, and the
 * format, size and raw bytes that come back are compared with the row. Others load stored samples
 * and cut or altered files, or call the codec directly with a handle that stops taking bytes. The
 * log is recorded as well, and two tests require it to stay empty, after successes and after
 * refusals.
 */
#include "engine/picture/picture_io.h"
#include "engine/picture/picture_view.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::Picture;
using Bytes = std::vector<uint8_t>;

// Looks in the data folder under MORVANE_TEST_DATA, or under the working directory when that is
// unset. A file that cannot be opened fails the test by name but does not stop it: the result is
// then an empty string.
std::string ReadTestData(const char *name) {
	const char *root = std::getenv("MORVANE_TEST_DATA");
	std::ifstream file(std::string(root ? root : ".") + "/data/" + name, std::ios::binary);
	EXPECT_TRUE(file) << name;
	return std::string(std::istreambuf_iterator<char>(file), {});
}

class StbPictureCodecTest : public ::testing::Test, protected vx::test::MemoryFiles {
protected:
	StbPictureCodecTest() : codec(new vx::StbPictureCodec) { io.AddCodec(codec.get()); }
	// Saved with the parameters, then loaded back by the codec.
	bool RoundTrip(const Picture &picture, const char *parameters, Picture &back) {
		// A failed save ends the round trip here. Otherwise the load could read what an earlier
		// row left under the same name and pass.
		return io.Save(picture, "picture", "STB", parameters) && io.Load(back, "picture", "STB");
	}

	// Declared first, so it is built before the codec and the registry and destroyed after them.
	vx::test::RecordedLog log;
	vx::shared_ptr<vx::StbPictureCodec> codec;
	vx::PictureIO io;
};

// The size check catches a row whose byte list does not fit its format: 3 x 2 RGB8, for example,
// needs exactly 18 bytes.
Picture Make(unsigned width, unsigned height, Picture::Format format, const Bytes &bytes) {
	Picture picture(width, height, format, bytes.data());
	EXPECT_EQ(picture.GetBufferSize(), bytes.size());
	return picture;
}

TEST_F(StbPictureCodecTest, LosslessFormatsRoundTripExactly) {
	// Three RGB8 pixels make a row of 9 bytes, which BMP pads to 12, so the padding is exercised
	// too. The second RGBA pixel has alpha 0 and must still keep its colour.
	const Bytes rgb = {1, 2, 3, 40, 50, 60, 200, 210, 220, 255, 0, 128, 7, 8, 9, 90, 91, 92};
	const Bytes rgba = {1, 2, 3, 4, 40, 50, 60, 0, 200, 210, 220, 255, 255, 0, 128, 77};
	const Bytes gray = {0, 1, 127, 128, 254, 255};
	// 16-bit samples are little-endian and shrink by a factor of 257: 0x8080 becomes 128, 0x0101
	// becomes 1, and 0x007f, just under half a step, becomes 0. Floats are limited to 0..1 first,
	// so 2 gives 255, -1 and NaN give 0, and 0.5 rounds up to 128.
	const struct {
		const char *parameters;
		unsigned width, height;
		Picture::Format format;
		Bytes bytes;
		Picture::Format loaded;
		Bytes expected;
	} cases[] = {
	    {nullptr, 3, 2, Picture::RGB8, rgb, Picture::RGB8, rgb},
	    {"format: png", 2, 2, Picture::RGBA8, rgba, Picture::RGBA8, rgba},
	    {"format:PNG", 3, 2, Picture::Gray8, gray, Picture::Gray8, gray},
	    {"format: tga", 3, 2, Picture::RGB8, rgb, Picture::RGB8, rgb},
	    {"format: tga", 2, 2, Picture::RGBA8, rgba, Picture::RGBA8, rgba},
	    {"format: tga", 3, 2, Picture::Gray8, gray, Picture::Gray8, gray},
	    {"format: bmp", 3, 2, Picture::RGB8, rgb, Picture::RGB8, rgb},
	    {"format: bmp", 3, 1, Picture::Gray8, {0, 100, 255}, Picture::RGB8, {0, 0, 0, 100, 100, 100, 255, 255, 255}},
	    // Other channel orders and depths are written as 8-bit RGB(A) or gray.
	    {nullptr, 1, 1, Picture::BGR8, {1, 2, 3}, Picture::RGB8, {3, 2, 1}},
	    {nullptr, 1, 1, Picture::BGRA8, {1, 2, 3, 4}, Picture::RGBA8, {3, 2, 1, 4}},
	    {nullptr, 1, 1, Picture::ARGB8, {1, 2, 3, 4}, Picture::RGBA8, {2, 3, 4, 1}},
	    {nullptr, 1, 1, Picture::ABGR8, {1, 2, 3, 4}, Picture::RGBA8, {4, 3, 2, 1}},
	    {nullptr, 2, 1, Picture::Gray16, {0xff, 0xff, 0x80, 0x80}, Picture::Gray8, {255, 128}},
	    {nullptr, 1, 1, Picture::BGRA16, {0, 0, 0x7f, 0, 0xff, 0xff, 0x01, 0x01}, Picture::RGBA8, {255, 0, 0, 1}},
	    {"format: png",
	     1,
	     1,
	     Picture::RGBAF,
	     {0, 0, 0, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x80, 0xbf, 0, 0, 0xc0, 0x7f},
	     Picture::RGBA8,
	     {128, 255, 0, 0}}, // 0.5, 2, -1, NaN
	};
	for (const auto &row : cases) {
		SCOPED_TRACE(std::string(vx::test::FormatName(row.format)) + " " +
		             (row.parameters ? row.parameters : "<null>"));
		Picture back;
		ASSERT_TRUE(RoundTrip(Make(row.width, row.height, row.format, row.bytes), row.parameters, back));
		EXPECT_EQ(back.GetFormat(), row.loaded);
		EXPECT_EQ(back.GetWidth(), row.width);
		EXPECT_EQ(back.GetHeight(), row.height);
		EXPECT_EQ(vx::test::Bytes(back), row.expected);
	}
	EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

TEST_F(StbPictureCodecTest, FloatPicturesGoToRadianceFiles) {
	// Channels sharing one exponent and eight mantissa bits survive the RGBE encoding exactly.
	const float rgb[] = {1.f, 0.5f, 0.25f, 8.f, 4.f, 2.f};
	// Both pixels have the mantissas 128, 64 and 32. Only the step differs: 1/128 for the first
	// pixel and 1/16 for the second.
	Picture source(2, 1, Picture::RGBF, rgb);
	Picture back;
	ASSERT_TRUE(RoundTrip(source, nullptr, back));
	// The stored bytes are examined because loading alone would not tell which kind of file was
	// written.
	EXPECT_EQ(Get("picture").substr(0, 10), "#?RADIANCE");
	EXPECT_EQ(back.GetFormat(), Picture::RGBF);
	EXPECT_EQ(vx::test::Bytes(back), vx::test::Bytes(source));

	// Only the two ends are compared. 0 and 255 map to 0 and 1 under any gamma curve, while the
	// middle value would depend on it.
	const Bytes gray = {0, 128, 255};
	ASSERT_TRUE(RoundTrip(Make(3, 1, Picture::Gray8, gray), "format: hdr", back));
	EXPECT_EQ(back.GetFormat(), Picture::RGBF);
	EXPECT_EQ(back.GetPixelRGBA(0, 0), vx::Vector4(0, 0, 0, 1));
	EXPECT_EQ(back.GetPixelRGBA(2, 0), vx::Vector4(1, 1, 1, 1));
}

TEST_F(StbPictureCodecTest, JpegKeepsSizeAndApproximateColour) {
	Picture source(16, 8, Picture::BGRA8);
	// One flat colour leaves the lossy compression little to change, so any pixel can be checked.
	// Red and blue are far apart, so swapped channels would miss the tolerance of 0.03, which is
	// under 8 steps of 255.
	source.ClearRGBA(0.2f, 0.6f, 0.8f, 0.5f);
	// The spellings differ on purpose: either separator, either sign between key and value, any
	// order of keys and either case must be understood.
	for (const char *parameters : {"format: jpg", "format: jpeg; quality: 100", "quality=50, format=JPG"}) {
		SCOPED_TRACE(parameters);
		Picture back;
		ASSERT_TRUE(RoundTrip(source, parameters, back));
		EXPECT_EQ(Get("picture").substr(0, 2), "\xff\xd8");
		EXPECT_EQ(back.GetFormat(), Picture::RGB8); // JPEG has no alpha
		EXPECT_EQ(back.GetWidth(), 16u);
		EXPECT_EQ(back.GetHeight(), 8u);
		const vx::Vector4 colour = back.GetPixelRGBA(9, 5);
		EXPECT_NEAR(colour.x, 0.2f, 0.03f);
		EXPECT_NEAR(colour.y, 0.6f, 0.03f);
		EXPECT_NEAR(colour.z, 0.8f, 0.03f);
	}
}

TEST_F(StbPictureCodecTest, ReadsTheOtherFormatsAndDepths) {
	// PNG stores 16-bit samples high byte first, but the picture holds them low byte first: {0x02,
	// 0x01} is 258. Gray with alpha has no format of its own here and is widened, so gray 10 with
	// alpha 200 becomes 10, 10, 10, 200.
	const struct {
		const char *file;
		Picture::Format format;
		unsigned width, height;
		Bytes bytes;
	} cases[] = {
	    {"gray16.png", Picture::Gray16, 2, 1, {0x02, 0x01, 0xfe, 0xff}},
	    {"rgb16.png", Picture::RGB16, 1, 2, {1, 0, 2, 0, 0, 0x80, 0xff, 0xff, 0, 0, 0x2c, 0x01}},
	    {"gray_alpha.png", Picture::RGBA8, 2, 1, {10, 10, 10, 200, 255, 255, 255, 0}},
	    {"rgb.psd", Picture::RGBA8, 2, 1, {1, 2, 3, 255, 4, 5, 6, 255}}, // stb reads PSD as RGBA
	    {"rgb.ppm", Picture::RGB8, 2, 1, {1, 2, 3, 250, 251, 252}},
	    {"gray.pgm", Picture::Gray8, 3, 1, {0, 128, 255}},
	    {"two.gif", Picture::RGBA8, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}},
	};
	for (const auto &row : cases) {
		SCOPED_TRACE(row.file);
		Put("input", ReadTestData(row.file));
		Picture picture;
		ASSERT_TRUE(io.Load(picture, "input"));
		EXPECT_EQ(picture.GetFormat(), row.format);
		EXPECT_EQ(picture.GetWidth(), row.width);
		EXPECT_EQ(picture.GetHeight(), row.height);
		EXPECT_EQ(vx::test::Bytes(picture), row.bytes);
	}
}

TEST_F(StbPictureCodecTest, DamagedAndOversizedFilesAreRefused) {
	Picture source(32, 32, Picture::RGBA8);
	vx::test::FillCounting(source);
	ASSERT_TRUE(io.Save(source, "good.png", "STB"));
	const std::string png = Get("good.png");
	ASSERT_TRUE(io.Save(source, "good.tga", "STB", "format: tga"));
	const std::string tga = Get("good.tga");
	std::string cut[3];
	const char *const others[] = {"format: jpg", "format: bmp", "format: hdr"};
	for (int i = 0; i < 3; ++i) {
		ASSERT_TRUE(io.Save(source, "other", "STB", others[i]));
		cut[i] = Get("other");
		cut[i].resize(cut[i].size() / 2);
	}

	// The cuts follow the file layouts: a PNG signature takes 8 bytes and the header chunk 25
	// more, which makes 33, and a TGA header takes 18. The claimed sizes cover more than overflow:
	// 40000 x 40000 is 1.6 billion, which still fits a signed 32-bit number and must be refused
	// all the same.
	std::vector<std::pair<std::string, std::string>> inputs = {
	    {"empty", ""},
	    {"not an image", "RAWP0000 and some text"},
	    {"png signature only", png.substr(0, 8)},
	    {"png header only", png.substr(0, 33)},
	    {"png cut in the data", png.substr(0, png.size() / 2)},
	    {"tga header only", tga.substr(0, 18)},
	    {"tga cut in the data", tga.substr(0, tga.size() / 2)},
	    {"jpg cut in the data", cut[0]},
	    {"bmp cut in the data", cut[1]},
	    {"hdr cut in the data", cut[2]},
	    {"png claiming 65535 x 65535", ReadTestData("huge_rgba.png")},
	    {"png claiming 40000 x 40000", ReadTestData("huge_gray.png")},
	    {"png wider than 65535", ReadTestData("too_wide.png")},
	    {"ppm claiming 60000 x 60000", ReadTestData("huge.ppm")},
	    {"bmp claiming 30000 x 30000", ReadTestData("huge.bmp")},
	};
	std::string damaged = png;
	// The width follows 8 signature bytes and the chunk's length and type, 4 bytes each. It
	// changes from 32 to 0x7f000020, over two billion.
	damaged[16] = '\x7f'; // the width's high byte
	inputs.emplace_back("png with a damaged width", damaged);

	for (const auto &[name, bytes] : inputs) {
		SCOPED_TRACE(name);
		Put("input", bytes);
		// The target already holds pixels. Only the refusal is checked, not what the picture holds
		// afterwards.
		Picture picture(3, 3, Picture::Gray8);
		EXPECT_FALSE(io.Load(picture, "input", "STB"));
	}
	EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

// Refused before anything is written: the registry then leaves no file.
TEST_F(StbPictureCodecTest, UnsupportedSavesFailWithoutAFile) {
	// 0 and 101 are the nearest values outside the accepted qualities. The text quality comes
	// without a format, so it must be refused even when no JPEG was asked for.
	const struct {
		const char *name;
		Picture picture;
		const char *parameters;
	} cases[] = {
	    {"gif", Picture(2, 2, Picture::RGB8), "format: gif"},
	    {"quality 0", Picture(2, 2, Picture::RGB8), "format: jpg, quality: 0"},
	    {"quality 101", Picture(2, 2, Picture::RGB8), "format: jpg, quality: 101"},
	    {"quality text", Picture(2, 2, Picture::RGB8), "quality: high"},
	    {"packed pixels", Picture(2, 2, Picture::RGB565), nullptr},
	    {"empty picture", Picture(), nullptr},
	};
	for (const auto &row : cases) {
		SCOPED_TRACE(row.name);
		EXPECT_FALSE(io.Save(row.picture, "out", "STB", row.parameters));
		// Get gives this text for a path with no file, which tells a missing file from an empty
		// one.
		EXPECT_EQ(Get("out"), "<missing>");
	}
}

// A file that stops taking bytes fails the save.
class FullFile : public vx::io::Handle {
public:
	// A write of 5 bytes or more is cut to 4, and a smaller one takes nothing. The codec therefore
	// meets both partial and zero counts, and must treat either as a failure.
	size_t Write(const void *, size_t count) override { return count > 4 ? 4 : 0; }
};

TEST_F(StbPictureCodecTest, AFileThatTakesNoMoreBytesFailsTheSave) {
	Picture picture(64, 64, Picture::RGB8);
	vx::test::FillCounting(picture);
	vx::IPictureImpl view(picture);
	for (const char *parameters : {"format: png", "format: bmp", "format: tga", "format: jpg", "format: hdr"}) {
		FullFile file;
		EXPECT_FALSE(codec->Save(file, view, parameters)) << parameters;
	}
}

TEST_F(StbPictureCodecTest, ManyThreadsShareTheCodec) {
	std::vector<std::thread> threads;
	std::vector<int> failures(4, 0);
	// Each thread copies its own t, since the loop goes on changing the original, and counts only
	// in its own element of failures. The other captures are references and stay valid because the
	// threads are joined below.
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&, t] {
			const std::string path = "thread" + std::to_string(t);
			const char *formats[] = {"format: png", "format: tga", "format: bmp"};
			for (int i = 0; i < 12; ++i) {
				Picture picture(17 + t, 9 + i, Picture::RGB8);
				// The starting value t * 16 + i runs from 0 to 59 without repeats, so pixels mixed
				// up between threads or turns would show.
				vx::test::FillCounting(picture, uint8_t(t * 16 + i));
				Picture back;
				if (!io.Save(picture, path.c_str(), "STB", formats[i % 3]) || !io.Load(back, path.c_str()) ||
				    vx::test::Bytes(back) != vx::test::Bytes(picture))
					++failures[t];
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
