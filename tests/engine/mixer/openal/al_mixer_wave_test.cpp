// What the OpenAL mixer plays, read back sample by sample from OpenAL Soft's wave output. OpenAL
// mixes in real time, so each case takes its sound's length; the tests wait on play states, and the
// streams are refilled by the test itself between its looks.

#include "engine/mixer/openal/al_mixer.h"
#include "tests/engine/mixer/openal/wave_output_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::audio;
using vx::test::Eventually;
using vx::test::StereoFrame;

using vx::test::WavOf;

std::string MonoWavOf(const std::vector<int16_t> &samples) { return sound_files::Wav16(1, 48000, samples); }

class WaveOutput : public vx::test::WaveOutputTest {
protected:
	// A new mixer on a new wave file.
	void OpenMixer() {
		mixer = new ALMixer;
		ASSERT_TRUE(mixer->Open());
	}
	// Closes the device, which completes the file, and answers its frames.
	std::vector<StereoFrame> CloseAndRead() {
		mixer->Close();
		mixer.reset();
		return vx::test::ToFrames(vx::test::ReadWaveSamples(wave_file));
	}
	// Refills the streams until the channel has nothing left to play: its stream record is gone.
	bool PlayStreamOut(MixerChannel channel) {
		return Eventually([&] { return mixer->GetChannelPosition(channel) == vx::time(-1, 0); },
		                  [&] { mixer->Update(); });
	}

	vx::shared_ptr<ALMixer> mixer;
};

// A quarter of a second of each sound, whole in one buffer: the output holds it exactly as OpenAL
// mixed it, however late the test looks.
TEST_F(WaveOutput, SoundsComeOutAsTheirStateSays) {
	const std::vector<StereoFrame> source = vx::test::NeverSilent(12000);
	Put("stereo.wav", WavOf(source));
	MixerChannelState panned = Mixer::default_channel_state;
	panned.panning = 1;
	const struct {
		const char *name;
		const char *file;
		MixerChannelState state;
		// The frames expected from the first one heard, and how far each sample may be from them.
		std::vector<StereoFrame> expected;
		int tolerance;
	} cases[] = {
	    {"default state", "stereo.wav", Mixer::default_channel_state, source, 0},
	    {"volume 0.5", "stereo.wav", MixerChannelState(Mixer::default_priority, 0.5f),
	     [&] {
		     std::vector<StereoFrame> half;
		     for (const StereoFrame &f : source)
			     half.push_back({int16_t(std::lround(f.left * 0.5)), int16_t(std::lround(f.right * 0.5))});
		     return half;
	     }(),
	     1},
	    {"pitch 2", "stereo.wav", MixerChannelState(Mixer::default_priority, 1.0f, MixerNoLoop, 2.0f),
	     [&] {
		     std::vector<StereoFrame> every_second;
		     for (size_t i = 0; i < source.size(); i += 2)
			     every_second.push_back(source[i]);
		     return every_second;
	     }(),
	     0},
	    {"panning 1 changes nothing", "stereo.wav", panned, source, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		OpenMixer();
		vx::audio::sSound sound = mixer->LoadSound(c.file);
		ASSERT_NE(sound, nullptr);
		ASSERT_TRUE(sound->IsReady());
		const MixerChannel channel = mixer->Start(sound, c.state);
		ASSERT_EQ(channel, 0);
		EXPECT_EQ(mixer->GetChannelState(channel).panning, 0.0f);
		ASSERT_TRUE(Eventually([&] { return mixer->GetPlayState(channel) == MixerStopped; }));
		const std::vector<StereoFrame> heard = vx::test::FromFirstSound(CloseAndRead());
		ASSERT_GE(heard.size(), c.expected.size());
		int largest = 0;
		for (size_t i = 0; i < c.expected.size(); ++i)
			largest = std::max({largest, std::abs(heard[i].left - c.expected[i].left),
			                    std::abs(heard[i].right - c.expected[i].right)});
		EXPECT_LE(largest, c.tolerance);
		// Nothing after the sound: it played once and in its length.
		EXPECT_TRUE(std::all_of(heard.begin() + ptrdiff_t(c.expected.size()), heard.end(),
		                        [](const StereoFrame &f) { return f.IsSilent(); }));
	}
}

TEST_F(WaveOutput, AMonoSoundOnTheRightIsHeardOnTheRightOnly) {
	std::vector<int16_t> mono(12000);
	const std::vector<StereoFrame> pattern = vx::test::NeverSilent(12000);
	for (size_t i = 0; i < mono.size(); ++i)
		mono[i] = pattern[i].left;
	Put("mono.wav", MonoWavOf(mono));
	OpenMixer();
	vx::audio::sSound sound = mixer->LoadSound("mono.wav");
	const MixerChannel channel = mixer->Start(sound, MixerChannelState(Mixer::default_priority, vx::Vector3(1, 0, 0)));
	ASSERT_EQ(channel, 0);
	ASSERT_TRUE(Eventually([&] { return mixer->GetPlayState(channel) == MixerStopped; }));
	const std::vector<StereoFrame> heard = vx::test::FromFirstSound(CloseAndRead());
	ASSERT_GE(heard.size(), mono.size());
	size_t right = 0;
	for (const StereoFrame &f : heard) {
		EXPECT_EQ(f.left, 0);
		right += f.right != 0;
	}
	// All of it, on the right.
	EXPECT_GE(right, mono.size() * 99 / 100);
}

// A sound one unit to the listener's right (its x axis) is heard on the right, one to its left on
// the left, whatever way the listener is turned or wherever it stands; before any SetListener the
// listener is the identity one.
TEST_F(WaveOutput, ASoundOnTheListenersRightIsHeardOnTheRight) {
	std::vector<int16_t> mono(2400);
	const std::vector<StereoFrame> pattern = vx::test::NeverSilent(mono.size());
	for (size_t i = 0; i < mono.size(); ++i)
		mono[i] = pattern[i].left;
	Put("mono.wav", MonoWavOf(mono));
	const vx::Vector3 away(3, -2, 5);
	const struct {
		const char *name;
		bool set;
		vx::Matrix4 listener;
	} listeners[] = {
	    {"default", false, vx::Matrix4::Identity},
	    {"identity", true, vx::Matrix4::Identity},
	    {"turned 90 degrees", true, vx::Matrix4::TransformationMatrix(vx::Vector3(), vx::Vector3(0, 1.5707964f, 0))},
	    {"turned 180 degrees", true, vx::Matrix4::TransformationMatrix(vx::Vector3(), vx::Vector3(0, 3.1415927f, 0))},
	    {"turned -90 degrees, elsewhere", true,
	     vx::Matrix4::TransformationMatrix(away, vx::Vector3(0, -1.5707964f, 0))},
	    {"looking down", true, vx::Matrix4::TransformationMatrix(away, vx::Vector3(1.5707964f, 0, 0))},
	};
	for (const auto &l : listeners)
		for (float side : {1.f, -1.f}) {
			SCOPED_TRACE(std::string(l.name) + (side > 0 ? ", on the right" : ", on the left"));
			OpenMixer();
			if (l.set)
				mixer->SetListener(l.listener);
			vx::audio::sSound sound = mixer->LoadSound("mono.wav");
			const vx::Vector3 at = l.listener.GetTranslation() + l.listener.GetX() * side;
			const MixerChannel channel = mixer->Start(sound, MixerChannelState(Mixer::default_priority, at));
			ASSERT_EQ(channel, 0);
			ASSERT_TRUE(Eventually([&] { return mixer->GetPlayState(channel) == MixerStopped; }));
			double left = 0, right = 0;
			for (const StereoFrame &f : CloseAndRead()) {
				left += std::abs(f.left);
				right += std::abs(f.right);
			}
			const double heard = side > 0 ? right : left, other = side > 0 ? left : right;
			EXPECT_GT(heard, 0);
			EXPECT_LE(other, heard / 1000) << "left " << left << ", right " << right;
		}
}

// Five seconds is more than the ring holds: the stream is refilled many times on the way.
TEST_F(WaveOutput, AStreamComesOutWholeAcrossRefills) {
	const std::vector<StereoFrame> source = vx::test::NeverSilent(5 * 48000);
	Put("five.wav", WavOf(source));
	OpenMixer();
	const MixerChannel channel = mixer->Stream("five.wav");
	ASSERT_EQ(channel, 0);
	ASSERT_TRUE(PlayStreamOut(channel));
	const std::vector<StereoFrame> heard = vx::test::FromFirstSound(CloseAndRead());
	// Whatever the machine's load, every frame came once and in order.
	EXPECT_TRUE(vx::test::WithoutSilence(heard) == source);
	// A gap comes only from a refill too late for the output, which the mixer reports.
	const std::vector<std::string> lines = log.Take();
	const bool ran_dry =
	    std::any_of(lines.begin(), lines.end(), [](const std::string &l) { return l.find("ran dry") != l.npos; });
	if (!ran_dry) {
		ASSERT_GE(heard.size(), source.size());
		EXPECT_TRUE(std::equal(source.begin(), source.end(), heard.begin()));
	}
}

// The rounds of a looping stream, stopped once a fourth has begun: the position read back runs a
// little ahead of what the output has written, so stopping as the third begins could cut the second.
TEST_F(WaveOutput, ALoopingStreamPlaysItsRoundsBackToBack) {
	const std::vector<StereoFrame> source = vx::test::NeverSilent(48000 * 3 / 2);
	Put("loop.wav", WavOf(source));
	const struct {
		const char *name;
		bool loop_point;
		size_t later_rounds_start;
	} cases[] = {
	    {"from the start", false, 0},
	    {"from the loop point of 1 s", true, 48000},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		OpenMixer();
		const MixerChannel channel = mixer->Stream("loop.wav", Mixer::repeat_channel_state);
		ASSERT_EQ(channel, 0);
		if (c.loop_point)
			mixer->SetStreamLoopPoint(channel, vx::time(1, 0));
		// The position goes back by about a round at each new round. It may also step back by a
		// fraction of a millisecond when a played buffer leaves the queue (the position is counted
		// in whole milliseconds from the oldest buffer's time), which is no new round.
		const float half_round = (1.5f - (c.loop_point ? 1.0f : 0.0f)) / 2;
		int rounds_begun = 1;
		vx::time last = mixer->GetChannelPosition(channel);
		ASSERT_TRUE(Eventually([&] { return rounds_begun >= 4; },
		                       [&] {
			                       mixer->Update();
			                       const vx::time now = mixer->GetChannelPosition(channel);
			                       rounds_begun += last.to_sec() - now.to_sec() > half_round;
			                       last = now;
		                       }));
		mixer->Stop(channel);
		const std::vector<StereoFrame> heard = vx::test::WithoutSilence(CloseAndRead());
		// A refill too late for the output (a loaded machine) leaves a gap the mixer reports; the
		// rounds are then compared only when none ran dry.
		const std::vector<std::string> lines = log.Take();
		if (std::any_of(lines.begin(), lines.end(), [](const std::string &l) { return l.find("ran dry") != l.npos; }))
			continue;

		// The first round whole, then whole later rounds from their start, then part of one.
		ASSERT_GE(heard.size(), source.size());
		EXPECT_TRUE(std::equal(source.begin(), source.end(), heard.begin()));
		const size_t round = source.size() - c.later_rounds_start;
		size_t at = source.size(), whole_rounds = 1;
		for (; at < heard.size(); at += round) {
			const size_t length = std::min(round, heard.size() - at);
			EXPECT_TRUE(std::equal(heard.begin() + ptrdiff_t(at), heard.begin() + ptrdiff_t(at + length),
			                       source.begin() + ptrdiff_t(c.later_rounds_start)))
			    << "round " << whole_rounds + 1;
			whole_rounds += length == round;
		}
		EXPECT_GE(whole_rounds, 2u);
	}
}

} // namespace
