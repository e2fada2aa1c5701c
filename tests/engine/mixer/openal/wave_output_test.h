#pragma once

// Tests on OpenAL Soft's wave output with the sound codec registered: the output is chosen once
// per test program, every test gets the codec and a log of its own.

#include "engine/mixer/audio_io.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/plugins/sound_codec_sndfile/sound_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::test {

class WaveOutputTest : public ::testing::Test, protected MemoryFiles {
protected:
	static void SetUpTestSuite() {
		folder = OpenALScratchFolder();
		wave_file = UseWaveOutput(folder);
	}
	static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

	void SetUp() override {
		codecs.codecs.push_back(new SndfileAudioCodec);
		SetAudioIO(&codecs);
	}
	void TearDown() override { SetAudioIO(nullptr); }

	static inline std::filesystem::path folder, wave_file;
	AudioIO codecs;
	LockedLog log;
};

// A 16-bit stereo WAV file at 48 kHz holding the frames.
inline std::string WavOf(const std::vector<StereoFrame> &frames) {
	std::vector<int16_t> samples;
	for (const StereoFrame &f : frames) {
		samples.push_back(f.left);
		samples.push_back(f.right);
	}
	return sound_files::Wav16(2, 48000, samples);
}

} // namespace vx::test
