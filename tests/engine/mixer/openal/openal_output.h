#pragma once

// OpenAL Soft without a sound device: its null output for behaviour, its wave output for samples.
// It reads its settings once per process, at its first call, so each test program picks one output
// before it opens a device. The files go to a folder of the test's build folder named after the
// process, so that test processes running side by side never share one.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vx::test {

// A folder of the working folder for this process, made empty, holding an empty folder that
// stands for the user's configuration.
inline std::filesystem::path OpenALScratchFolder() {
	const std::filesystem::path folder = std::filesystem::current_path() / ("openal_" + std::to_string(getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder / "xdg");
	setenv("XDG_CONFIG_HOME", (folder / "xdg").c_str(), 1);
	return folder;
}

// The given driver list, "null" or one that names no output ("nosuch").
inline std::filesystem::path UseOpenALDrivers(const char *drivers) {
	const std::filesystem::path folder = OpenALScratchFolder();
	unsetenv("ALSOFT_CONF");
	setenv("ALSOFT_DRIVERS", drivers, 1);
	return folder;
}

// The wave output in 16-bit stereo at 48 kHz without dithering, so that silence is exact zeros,
// and without the output limiter, whose gain is not exactly 1 even below full scale; answers the path of the file it writes, complete once the device closes.
inline std::filesystem::path UseWaveOutput(const std::filesystem::path &folder) {
	const std::filesystem::path wave = folder / "out.wav";
	std::ofstream(folder / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\nfrequency=48000\n"
	                                         "channels=stereo\ndither=false\noutput-limiter=false\n[wave]\nfile="
	                                      << wave.string() << "\n";
	unsetenv("ALSOFT_DRIVERS");
	setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
	return wave;
}

// The 16-bit samples of a WAV file's data chunk (interleaved); empty when it has none.
inline std::vector<int16_t> ReadWaveSamples(const std::filesystem::path &path) {
	std::ifstream in(path, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16_t> samples;
	if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
		return samples;
	size_t at = 12;
	while (at + 8 <= bytes.size()) {
		uint32_t size = 0;
		std::memcpy(&size, bytes.data() + at + 4, 4);
		if (bytes.compare(at, 4, "data") == 0) {
			const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
			samples.resize(available / 2);
			std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
			return samples;
		}
		at += 8 + size + (size & 1);
	}
	return samples;
}

// Stereo frames of a run of interleaved samples.
struct StereoFrame {
	int16_t left = 0, right = 0;
	bool operator==(const StereoFrame &) const = default;
	bool IsSilent() const { return left == 0 && right == 0; }
};

inline std::vector<StereoFrame> ToFrames(const std::vector<int16_t> &samples) {
	std::vector<StereoFrame> frames(samples.size() / 2);
	for (size_t i = 0; i < frames.size(); ++i)
		frames[i] = {samples[2 * i], samples[2 * i + 1]};
	return frames;
}

// The frames from the first one that is not silent on: where a sound starts in the output varies.
inline std::vector<StereoFrame> FromFirstSound(const std::vector<StereoFrame> &frames) {
	auto first = std::find_if(frames.begin(), frames.end(), [](const StereoFrame &f) { return !f.IsSilent(); });
	return std::vector<StereoFrame>(first, frames.end());
}

// Every frame that is not silent, in order: the sound played, with any gap removed.
inline std::vector<StereoFrame> WithoutSilence(const std::vector<StereoFrame> &frames) {
	std::vector<StereoFrame> kept;
	std::copy_if(frames.begin(), frames.end(), std::back_inserter(kept),
	             [](const StereoFrame &f) { return !f.IsSilent(); });
	return kept;
}

// Frames that differ from frame to frame and are never silent on either channel, the first one
// loud.
inline std::vector<StereoFrame> NeverSilent(uint32_t count) {
	std::vector<StereoFrame> frames(count);
	for (uint32_t i = 0; i < count; ++i) {
		const uint32_t hash = i * 2654435761u;
		frames[i] = {int16_t(1 + (hash >> 18)), int16_t(-1 - int((hash >> 4) & 0x3FFF))};
	}
	if (count)
		frames[0] = {12345, -12345};
	return frames;
}

} // namespace vx::test
