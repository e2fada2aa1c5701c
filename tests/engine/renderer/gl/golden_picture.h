#pragma once

// Golden pictures for renderer tests: a captured RGBA8 picture is compared with a fixture stored
// beside the tests as a PAM file (the netpbm format with an alpha channel, read here without any
// codec), channel by channel within a tolerance. On a mismatch, or when the fixture is missing,
// the capture is written beside the fixture as NAME.actual.pam so that a person can compare them.

#include "engine/picture/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

struct PamImage {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgba;
};

inline bool ReadPam(const std::string &path, PamImage &image) {
	std::ifstream file(path, std::ios::binary);
	std::string line, word;
	if (!std::getline(file, line) || line != "P7")
		return false;
	unsigned depth = 0, maxval = 0;
	while (std::getline(file, line) && line != "ENDHDR") {
		std::istringstream fields(line);
		fields >> word;
		if (word == "WIDTH")
			fields >> image.width;
		else if (word == "HEIGHT")
			fields >> image.height;
		else if (word == "DEPTH")
			fields >> depth;
		else if (word == "MAXVAL")
			fields >> maxval;
	}
	if (depth != 4 || maxval != 255 || image.width == 0 || image.height == 0 || image.width > 4096 ||
	    image.height > 4096)
		return false;
	image.rgba.resize(size_t(image.width) * image.height * 4);
	file.read(reinterpret_cast<char *>(image.rgba.data()), std::streamsize(image.rgba.size()));
	return size_t(file.gcount()) == image.rgba.size();
}

inline bool WritePam(const std::string &path, const Picture &picture) {
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << "P7\nWIDTH " << picture.GetWidth() << "\nHEIGHT " << picture.GetHeight()
	     << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
	file.write(reinterpret_cast<const char *>(picture.GetData()), std::streamsize(picture.GetBufferSize()));
	return bool(file.flush());
}

// The fixtures' folder: golden/ beside the tests' sources.
inline std::string GoldenFolder() {
	const char *folder = std::getenv("MORVANE_TEST_DATA");
	return std::string(folder ? folder : ".") + "/golden";
}

// Passes when every channel of every pixel is within tolerance of the fixture NAME.pam.
inline ::testing::AssertionResult MatchesGolden(const Picture &picture, const char *name, int tolerance = 0,
                                                const std::string &folder = GoldenFolder()) {
	const std::string path = folder + "/" + name + ".pam";
	const std::string actual = path.substr(0, path.size() - 4) + ".actual.pam";
	if (picture.GetFormat() != Picture::RGBA8)
		return ::testing::AssertionFailure() << "the capture is not RGBA8";
	PamImage golden;
	if (!ReadPam(path, golden)) {
		WritePam(actual, picture);
		return ::testing::AssertionFailure() << "no readable fixture " << path << "; the capture is in " << actual;
	}
	if (golden.width != picture.GetWidth() || golden.height != picture.GetHeight()) {
		WritePam(actual, picture);
		return ::testing::AssertionFailure()
		       << "size " << picture.GetWidth() << "x" << picture.GetHeight() << ", fixture " << golden.width << "x"
		       << golden.height << "; see " << actual;
	}
	const unsigned char *bytes = picture.GetData();
	size_t mismatches = 0, first = 0;
	for (size_t i = 0; i < golden.rgba.size(); ++i)
		if (std::abs(int(bytes[i]) - int(golden.rgba[i])) > tolerance && mismatches++ == 0)
			first = i;
	if (mismatches == 0) {
		std::remove(actual.c_str());
		return ::testing::AssertionSuccess();
	}
	WritePam(actual, picture);
	const size_t pixel = first / 4;
	return ::testing::AssertionFailure() << mismatches << " channels differ by more than " << tolerance
	                                     << "; first at pixel (" << pixel % golden.width << ", " << pixel / golden.width
	                                     << ") channel " << first % 4 << ": " << int(bytes[first]) << " against "
	                                     << int(golden.rgba[first]) << "; the capture is in " << actual;
}

} // namespace vx::test
