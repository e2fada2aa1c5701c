// Heightmap files written into a mounted host folder: raw files of each sample size and pictures
// of the codecs loaded, saved back byte for byte, refused with their warning when their size,
// sample size or sides are wrong; and the normalisation of each sample type.
#include "engine/scene/terrain/heightmap.h"

#include "tests/engine/scene/terrain/heightmap_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace vx::core {
namespace {

using test::Bytes;
using test::RawSamples;

class HeightmapFiles : public test::HeightmapFolder {};

// Each raw layout loads as its gray format with the file's bytes, and saves back the same bytes.
TEST_F(HeightmapFiles, RawFilesLoadAndSaveBackTheSameBytes) {
	const struct {
		const char *name;
		uint32_t width, height, bpp;
		Picture::Format format;
		Bytes bytes;
	} cases[] = {
	    {"ramp16.raw", 1024, 1024, 16, Picture::Gray16, test::Ramp16()},
	    {"gray8.raw", 64, 32, 8, Picture::Gray8,
	     RawSamples<uint8_t>(64, 32, [](uint32_t x, uint32_t z) { return (x * 7 + z * 3) % 256; })},
	    {"float.raw", 16, 8, 32, Picture::GrayF,
	     RawSamples<float>(16, 8, [](uint32_t x, uint32_t z) { return float(x + 16 * z) / 127.f; })},
	    {"tall.raw", 1, 3, 16, Picture::Gray16, RawSamples<uint16_t>(1, 3, [](uint32_t, uint32_t z) { return z; })},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Write(c.name, c.bytes);
		Picture picture;
		ASSERT_TRUE(LoadHeightmap(picture, c.name, c.width, c.height, c.bpp));
		EXPECT_EQ(picture.GetFormat(), c.format);
		EXPECT_EQ(picture.GetWidth(), c.width);
		EXPECT_EQ(picture.GetHeight(), c.height);
		EXPECT_EQ(PixelsOf(picture), c.bytes);
		const std::string copy = std::string("copy_") + c.name;
		ASSERT_TRUE(SaveHeightmap(picture, copy.c_str()));
		EXPECT_EQ(Read(copy), c.bytes);
		EXPECT_EQ(log.Take("warn|"), std::vector<std::string>());
	}
}

// A file a codec reads comes back as the codec made it; the raw layout given does not matter.
TEST_F(HeightmapFiles, PicturesOfTheCodecsComeBackAsTheCodecMadeThem) {
	const Bytes samples = RawSamples<uint8_t>(5, 3, [](uint32_t x, uint32_t z) { return 50 * x + 7 * z; });
	const Picture source(5, 3, Picture::Gray8, samples.data());
	ASSERT_TRUE(codecs.Save(source, "height.png", "STB", "format: png"));
	Picture picture;
	ASSERT_TRUE(LoadHeightmap(picture, "height.png", 1024, 1024, 16));
	EXPECT_EQ(picture.GetFormat(), Picture::Gray8);
	EXPECT_EQ(PixelsOf(picture), samples);
	EXPECT_EQ(log.Take(), std::vector<std::string>());
}

TEST_F(HeightmapFiles, ASavedGray16OfTwoByThreeIsTwelveBytes) {
	const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	const Picture picture(2, 3, Picture::Gray16, samples.data());
	ASSERT_TRUE(SaveHeightmap(picture, "small.raw"));
	EXPECT_EQ(Read("small.raw"), samples);
}

// Every refused raw file answers false with its warning; none crashes or reads past the picture.
TEST_F(HeightmapFiles, BadRawFilesAreRefusedWithTheirWarning) {
	const uint32_t all_ones = 0xFFFFFFFFu;
	const struct {
		const char *what;
		size_t file_size;
		uint32_t width, height, bpp;
		std::string warning;
	} cases[] = {
	    {"one byte too long", 2097153, 1024, 1024, 16,
	     "warn|Invalid terrain heightmap size: width(1024) * height(1024) * bpp(16) / 8 != size(2097153)"},
	    {"one byte too short", 2097151, 1024, 1024, 16,
	     "warn|Invalid terrain heightmap size: width(1024) * height(1024) * bpp(16) / 8 != size(2097151)"},
	    {"24 bits per sample", 4 * 4 * 3, 4, 4, 24, "warn|Invalid terrain heightmap bpp (24)"},
	    {"no bits per sample", 0, 4, 4, 0, "warn|Invalid terrain heightmap bpp (0)"},
	    {"a width past 16 bits", 65552, 65552, 1, 8, "warn|Failed to allocate terrain heightmap"},
	    {"a height past 16 bits", 65536 * 2, 1, 65536, 16, "warn|Failed to allocate terrain heightmap"},
	    {"no samples", 0, 0, 7, 8, "warn|Failed to allocate terrain heightmap"},
	    {"a negative width", 4, all_ones, 1, 8,
	     "warn|Invalid terrain heightmap size: width(4294967295) * height(1) * bpp(8) / 8 != size(4)"},
	    // Past 64 bits, the product matches no file.
	    {"sizes past 64 bits", 16, all_ones, all_ones, all_ones,
	     "warn|Invalid terrain heightmap size: width(4294967295) * height(4294967295) * bpp(4294967295) / 8 != "
	     "size(16)"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Write("bad.raw", Bytes(c.file_size, 0x5a));
		Picture picture;
		EXPECT_FALSE(LoadHeightmap(picture, "bad.raw", c.width, c.height, c.bpp));
		EXPECT_EQ(log.Take("warn|"), std::vector<std::string>{c.warning});
	}
}

// Nothing to read gives false and no heightmap warning (the host files say why they refuse a
// folder or a FIFO), and never blocks: a missing file, a folder, a FIFO with no writer, a path
// outside the folder, no path.
TEST_F(HeightmapFiles, WhatIsNoFileIsRefusedWithoutWaiting) {
	std::filesystem::create_directory(folder / "folder");
	ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
	const char *const paths[] = {"missing.raw", "folder", "fifo", "../outside.raw"};
	for (const char *path : paths) {
		SCOPED_TRACE(path);
		Picture picture;
		EXPECT_FALSE(LoadHeightmap(picture, path, 1, 1, 8));
		for (const std::string &line : log.Take())
			EXPECT_EQ(line.find("terrain"), std::string::npos) << line;
	}
	Picture picture;
	EXPECT_FALSE(LoadHeightmap(picture, nullptr, 1, 1, 8));
}

// A file no codec takes is read as raw after the picture layer's error line; a damaged PNG of the
// wrong raw size is then refused by its size.
TEST_F(HeightmapFiles, ADamagedPngFallsBackToTheRawReader) {
	Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0xff, 0xff};
	Write("broken.png", png);
	Picture picture;
	EXPECT_FALSE(LoadHeightmap(picture, "broken.png", 4, 4, 8));
	EXPECT_EQ(log.Take(), (std::vector<std::string>{
	                          "error|Failed to load picture 'broken.png'",
	                          "warn|Invalid terrain heightmap size: width(4) * height(4) * bpp(8) / 8 != size(18)"}));
	// Read raw, the same bytes are a heightmap of 18 samples.
	EXPECT_TRUE(LoadHeightmap(picture, "broken.png", 6, 3, 8));
	EXPECT_EQ(PixelsOf(picture), png);
}

// A picture of another format is refused before the path is opened: an existing file keeps its
// bytes, and no file is made. A folder that does not exist refuses the save.
TEST_F(HeightmapFiles, ARefusedSaveLeavesTheFileAlone) {
	const Bytes old = {9, 8, 7};
	Write("kept.raw", old);
	const Bytes rgba = {1, 2, 3, 4};
	const Picture colour(1, 1, Picture::RGBA8, rgba.data());
	EXPECT_FALSE(SaveHeightmap(colour, "kept.raw"));
	EXPECT_EQ(Read("kept.raw"), old);
	EXPECT_FALSE(SaveHeightmap(colour, "new.raw"));
	EXPECT_FALSE(std::filesystem::exists(folder / "new.raw"));
	EXPECT_FALSE(SaveHeightmap(Picture(), "new.raw"));
	EXPECT_FALSE(std::filesystem::exists(folder / "new.raw"));

	const Picture gray(1, 1, Picture::Gray8, rgba.data());
	EXPECT_FALSE(SaveHeightmap(gray, "no/such/folder.raw"));
	EXPECT_FALSE(SaveHeightmap(gray, nullptr));
	// Only the file itself is in the folder: no temporary left behind.
	size_t entries = 0;
	for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path))
		++entries;
	EXPECT_EQ(entries, 1u);
}

// The three functions keep no state of their own: threads load, normalise and save at once.
TEST_F(HeightmapFiles, ThreadsLoadNormalizeAndSaveAtOnce) {
	Write("ramp.raw", test::Ramp16());
	std::vector<std::thread> threads;
	std::vector<int> done(4, 0);
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([t, &done] {
			Picture picture;
			const std::string name = "out" + std::to_string(t) + ".raw";
			done[t] = LoadHeightmap(picture, "ramp.raw", 1024, 1024, 16) && NormalizeHeightmap(picture, 1) &&
			          SaveHeightmap(picture, name.c_str());
		});
	for (std::thread &thread : threads)
		thread.join();
	EXPECT_EQ(done, std::vector<int>(4, 1));
	// No sample is 1: the range 0 to 65472 gives the factor 1, which keeps every sample.
	EXPECT_EQ(Read("out3.raw"), test::Ramp16());
	log.Take();
}

template <class T> Picture GrayPicture(Picture::Format format, const std::vector<T> &samples) {
	return Picture(unsigned(samples.size()), 1, format, samples.data());
}
template <class T> std::vector<T> SamplesOf(const Picture &picture) {
	const T *data = reinterpret_cast<const T *>(picture.GetData());
	return std::vector<T>(data, data + picture.GetWidth() * picture.GetHeight());
}

std::vector<uint8_t> Range8(int first, int last) {
	std::vector<uint8_t> samples;
	for (int v = first; v <= last; ++v)
		samples.push_back(uint8_t(v));
	return samples;
}

TEST_F(HeightmapFiles, NormalizingStretchesIntegerSamplesByAnIntegerFactor) {
	const struct {
		const char *what;
		Picture::Format format;
		std::vector<uint16_t> samples; // 8-bit cases keep their values below 256
		uint32_t excluded;
		std::vector<uint16_t> expected;
		std::vector<std::string> lines;
	} cases[] = {
	    {"8-bit, 10 to 110",
	     Picture::Gray8,
	     {10, 60, 110, 11},
	     300,
	     {0, 100, 200, 2},
	     {"debug|Heightmap range: 10 to 110", "debug|Heightmap normalization factor: 2", "debug|Heightmap normalized"}},
	    {"16-bit, a range of 1000",
	     Picture::Gray16,
	     {500, 1500, 501},
	     70000,
	     {0, 65000, 65},
	     {"debug|Heightmap range: 500 to 1500", "debug|Heightmap normalization factor: 65",
	      "debug|Heightmap normalized"}},
	    {"excluded samples take the minimum",
	     Picture::Gray8,
	     {0, 50, 60, 0},
	     0,
	     {0, 0, 250, 0},
	     {"debug|Heightmap range: 50 to 60", "debug|Heightmap normalization factor: 25", "debug|Heightmap normalized"}},
	    {"all equal",
	     Picture::Gray16,
	     {7, 7, 7},
	     0,
	     {0, 0, 0},
	     {"debug|Heightmap range: 7 to 7", "debug|Heightmap normalization factor: 0", "debug|Heightmap normalized"}},
	    {"all excluded",
	     Picture::Gray8,
	     {3, 3},
	     3,
	     {0, 0},
	     {"debug|Heightmap range: 0 to 0", "debug|Heightmap normalization factor: 0", "debug|Heightmap normalized"}},
	    {"a range of 1 reaches the top of the scale",
	     Picture::Gray16,
	     {0, 1, 65535},
	     65535,
	     {0, 65535, 0},
	     {"debug|Heightmap range: 0 to 1", "debug|Heightmap normalization factor: 65535",
	      "debug|Heightmap normalized"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Picture picture;
		if (c.format == Picture::Gray8) {
			picture = GrayPicture(c.format, std::vector<uint8_t>(c.samples.begin(), c.samples.end()));
			ASSERT_TRUE(NormalizeHeightmap(picture, c.excluded));
			const std::vector<uint8_t> got = SamplesOf<uint8_t>(picture);
			EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.end()), c.expected);
		} else {
			picture = GrayPicture(c.format, c.samples);
			ASSERT_TRUE(NormalizeHeightmap(picture, c.excluded));
			EXPECT_EQ(SamplesOf<uint16_t>(picture), c.expected);
		}
		EXPECT_EQ(log.Take(), c.lines);
	}
	// The whole 8-bit range of 10 to 110 ends at 0 to 200 in steps of 2.
	Picture ramp = GrayPicture(Picture::Gray8, Range8(10, 110));
	ASSERT_TRUE(NormalizeHeightmap(ramp, 0));
	EXPECT_EQ(SamplesOf<uint8_t>(ramp).front(), 0);
	EXPECT_EQ(SamplesOf<uint8_t>(ramp).back(), 200);
	log.Take();
}

TEST_F(HeightmapFiles, NormalizingFloatSamplesMultipliesByTheIntegerFactor) {
	Picture picture = GrayPicture(Picture::GrayF, std::vector<float>{0.25f, 0.5f, 0.75f, 2.f});
	ASSERT_TRUE(NormalizeHeightmap(picture, 2));
	EXPECT_EQ(SamplesOf<float>(picture), (std::vector<float>{0.f, 32767.5f, 65535.f, 0.f}));
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"debug|Heightmap range: 0.2500 to 0.7500",
	                                    "debug|Heightmap normalization factor: 131070", "debug|Heightmap normalized"}));
	// A range too small for any integer keeps the factor to 64 bits instead of overflowing it.
	Picture tiny = GrayPicture(Picture::GrayF, std::vector<float>{0.f, 1e-30f});
	ASSERT_TRUE(NormalizeHeightmap(tiny, 7));
	EXPECT_EQ(SamplesOf<float>(tiny)[0], 0.f);
	log.Take();
}

TEST_F(HeightmapFiles, NormalizingAnotherFormatAnswersFalseAndLogsNothing) {
	const Bytes rgba = {10, 20, 30, 40, 50, 60, 70, 80};
	Picture picture(2, 1, Picture::RGBA8, rgba.data());
	EXPECT_FALSE(NormalizeHeightmap(picture, 0));
	EXPECT_EQ(PixelsOf(picture), rgba);
	Picture empty;
	EXPECT_FALSE(NormalizeHeightmap(empty, 0));
	EXPECT_EQ(log.Take(), std::vector<std::string>());
}

} // namespace
} // namespace vx::core
