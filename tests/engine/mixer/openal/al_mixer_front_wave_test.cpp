// The OpenAL mixer driven through its asynchronous front from the main thread, with task workers:
// every mixer operation runs on the front's worker, and the wave output holds what the mixer
// played directly would.

#include "engine/mixer/mixer_async.h"
#include "engine/mixer/openal/al_mixer.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/mixer/openal/wave_output_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::audio;
using vx::test::Eventually;
using vx::test::StereoFrame;

// The OpenAL mixer, counting the operations that ran anywhere but on worker 1.
class WatchedMixer : public ALMixer {
public:
	// The comma operator records the call first and then returns the base class's result, so a
	// call that fails is counted too.
	bool Open() override { return Note(), ALMixer::Open(); }
	void Close() override { Note(), ALMixer::Close(); }
	MixerChannel Start(Sound *sound, MixerChannelState state) override { return Note(), ALMixer::Start(sound, state); }
	MixerPlayState GetPlayState(MixerChannel channel) override { return Note(), ALMixer::GetPlayState(channel); }
	void Update() override { Note(), ALMixer::Update(); }

	// Atomic because the worker counts while the test's own thread reads.
	std::atomic<int> calls{0}, elsewhere{0};

private:
	// Dereferences the global task system, so one must be registered before the first counted
	// call.
	void Note() {
		++calls;
		if (!vx::bound_calls::RunsBoundHere(*vx::GetTaskSystem(), 1))
			++elsewhere;
	}
};

class FrontWaveOutput : public vx::test::WaveOutputTest {
protected:
	// The task system is registered before its workers exist, and TearDown undoes the steps in
	// reverse.
	void SetUp() override {
		WaveOutputTest::SetUp();
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
	}
	void TearDown() override {
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
		WaveOutputTest::TearDown();
	}

	vx::task_system tasks;
};

TEST_F(FrontWaveOutput, AFrontOnWorker1PlaysTheSoundAsTheMixerWould) {
	const std::vector<StereoFrame> source = vx::test::NeverSilent(12000);
	Put("stereo.wav", vx::test::WavOf(source));

	WatchedMixer *mixer = new WatchedMixer;
	// A reference of the test's own keeps the counters readable whatever the front releases; it is
	// dropped after the front.
	vx::shared_ptr<WatchedMixer> held(mixer);
	sMixerAsync front(new MixerAsync(mixer, 1));
	ASSERT_TRUE(front->Open().get());
	const sSound sound = front->LoadSound("stereo.wav");
	ASSERT_NE(sound, nullptr);
	ASSERT_TRUE(Eventually([&] { return sound->IsReady(); }));
	const MixerChannel channel = front->Start(sound.get(), MixerChannelState(Mixer::default_priority, 0.5f)).get();
	ASSERT_EQ(channel, 0);
	ASSERT_TRUE(Eventually([&] { return front->GetPlayState(channel).get() == MixerStopped; }));
	// Waiting for the close matters: the wave file is read below and is complete only once the
	// device has closed.
	front->Close().get();
	// Open, Start and Close make three; the polls of GetPlayState during the quarter second of
	// sound supply the rest.
	EXPECT_GE(mixer->calls.load(), 5);
	EXPECT_EQ(mixer->elsewhere.load(), 0);
	front.reset();
	held.reset();

	const std::vector<StereoFrame> heard =
	    vx::test::FromFirstSound(vx::test::ToFrames(vx::test::ReadWaveSamples(wave_file)));
	ASSERT_GE(heard.size(), source.size());
	int largest = 0;
	// Halving an odd sample can round either way: 1001 gives 501 here, and an output of 500 still
	// passes.
	for (size_t i = 0; i < source.size(); ++i)
		largest = std::max({largest, std::abs(heard[i].left - int(std::lround(source[i].left * 0.5))),
		                    std::abs(heard[i].right - int(std::lround(source[i].right * 0.5)))});
	EXPECT_LE(largest, 1);
}

} // namespace
