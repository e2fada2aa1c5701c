#pragma once

// A fresh host folder mounted as the filesystem's root, and the picture codecs of the STB plug-in
// registered, for tests that write heightmap files and read them back through the engine.

#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<uint8_t>;

// Raw samples of width x height, sample(x, z) each, in the machine's byte order.
template <class T, class F> Bytes RawSamples(uint32_t width, uint32_t height, F sample) {
	Bytes bytes(size_t(width) * height * sizeof(T));
	for (uint32_t z = 0; z < height; ++z)
		for (uint32_t x = 0; x < width; ++x) {
			const T value = T(sample(x, z));
			std::memcpy(bytes.data() + (size_t(z) * width + x) * sizeof(T), &value, sizeof(T));
		}
	return bytes;
}

// The 16-bit ramp of the main road: 1024 x 1024 samples of 64 x.
inline Bytes Ramp16() {
	return RawSamples<uint16_t>(1024, 1024, [](uint32_t x, uint32_t) { return 64 * x; });
}

class HeightmapFolder : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_FALSE(folder.path.empty());
		filesystem.Mount(new io::CFile(folder.path.c_str(), true));
		SetFilesystem(&filesystem);
		codecs.AddCodec(new StbPictureCodec);
		SetPictureIO(&codecs);
	}
	void TearDown() override {
		SetPictureIO(nullptr);
		SetFilesystem(nullptr);
		filesystem.UnmountAll();
	}

	void Write(const std::string &name, const Bytes &bytes) {
		WriteHostFile(folder / name, std::string(bytes.begin(), bytes.end()));
	}
	Bytes Read(const std::string &name) {
		const std::string text = ReadHostFile(folder / name);
		return Bytes(text.begin(), text.end());
	}
	static Bytes PixelsOf(const Picture &picture) {
		return Bytes(picture.GetData(), picture.GetData() + picture.GetBufferSize());
	}

	RecordedLog log;
	TemporaryDirectory folder;
	io::Filesystem filesystem;
	PictureIO codecs;
};

} // namespace vx::test
