// A movie's sound streamed on an OpenAL mixer channel comes out of OpenAL Soft's wave output equal,
// sample for sample, to the same packets decoded with libvorbis directly under the 16-bit rule.
// OpenAL mixes in real time: the test waits for the stream to end, with a deadline.

#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/mixer/openal/al_mixer.h"
#include "engine/video/webm_movie.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/engine/video/movie_sound_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::test::StereoFrame;

std::filesystem::path folder, wave_file;

class MovieSoundOnMixer : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		folder = vx::test::OpenALScratchFolder();
		wave_file = vx::test::UseWaveOutput(folder);
	}
	static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

	MovieSoundOnMixer() : clips(new vx::io::CFile(MORVANE_TEST_CLIPS_DIR)) {
		filesystem.Mount(clips.get());
		vx::SetFilesystem(&filesystem);
	}
	~MovieSoundOnMixer() override { vx::SetFilesystem(nullptr); }

	vx::test::LockedLog log;
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::CFile> clips;
};

TEST_F(MovieSoundOnMixer, TheSoundTrackComesOutOfTheWaveOutputSampleForSample) {
	for (const char *name : {"vp8_64x48_vorbis", "laced_sound"}) {
		SCOPED_TRACE(name);
		const std::vector<StereoFrame> expected = vx::test::FromFirstSound(vx::test::MovieSoundReference(name));
		ASSERT_GT(expected.size(), 40000u);

		vx::WebMMovie movie;
		ASSERT_TRUE(movie.Open((std::string(name) + ".webm").c_str()));
		vx::shared_ptr<vx::audio::ALMixer> mixer = new vx::audio::ALMixer;
		ASSERT_TRUE(mixer->Open());
		const vx::audio::MixerChannel channel = mixer->StreamData(movie.GetAudioData());
		ASSERT_GE(channel, 0);
		// Refilled by the test until the stream has nothing left to play.
		ASSERT_TRUE(vx::test::Eventually([&] { return mixer->GetChannelPosition(channel) == vx::time(-1, 0); },
		                                 [&] { mixer->Update(); }));
		mixer->Close();
		mixer.reset();
		const std::vector<StereoFrame> heard =
		    vx::test::FromFirstSound(vx::test::ToFrames(vx::test::ReadWaveSamples(wave_file)));

		// Every frame came once and in order; without a refill too late for the output (which the
		// mixer reports), with no gap either.
		EXPECT_TRUE(vx::test::WithoutSilence(heard) == vx::test::WithoutSilence(expected));
		const std::vector<std::string> lines = log.Take();
		const bool ran_dry =
		    std::any_of(lines.begin(), lines.end(), [](const std::string &l) { return l.find("ran dry") != l.npos; });
		if (!ran_dry) {
			ASSERT_GE(heard.size(), expected.size());
			EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
		}
	}
}

} // namespace
