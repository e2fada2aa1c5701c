// The OpenAL mixer's behaviour on OpenAL Soft's null output, which plays in real time without a
// device. Streams are refilled by the tests themselves unless a case runs the update timer.

#include "engine/foundation/timer_thread.h"
#include "engine/mixer/openal/al_mixer.h"
#include "engine/mixer/openal/al_sound.h"
#include "engine/mixer/openal/al_stream.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/engine/mixer/openal/tone_data.h"

#include <AL/al.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::audio;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vx::test::Eventually;
using vx::test::ToneData;

// Set once for the suite and removed after its last case; global because the static suite
// functions and the cases share it.
std::filesystem::path folder;

class NullOutput : public ::testing::Test {
protected:
	// The driver is chosen before the first mixer opens, so the cases of this suite run on the
	// same output.
	static void SetUpTestSuite() { folder = vx::test::UseOpenALDrivers("null"); }
	static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

	void SetUp() override {
		mixer = new ALMixer;
		ASSERT_TRUE(mixer->Open());
		// Drops what Open logged, so that a case comparing log lines sees only its own.
		log->Take();
	}
	// The case's locals are gone by now, so the mixer's is the last reference. Data still alive
	// after the reset would mean that a stream or a sound kept it.
	void TearDown() override {
		mixer.reset();
		EXPECT_EQ(g_mixer.load(), nullptr);
		EXPECT_EQ(ToneData::live, 0);
	}

	ALint SourceInt(MixerChannel channel, ALenum parameter) {
		// A failed query leaves the value unwritten. The odd start value then shows up as a
		// mismatch, where a zero could pass for a real answer.
		ALint value = -12345;
		alGetSourcei(mixer->GetSource(channel), parameter, &value);
		return value;
	}
	ALint State(MixerChannel channel) { return SourceInt(channel, AL_SOURCE_STATE); }
	// A sound of that many 20 ms frames of 16-bit mono at 48 kHz, loaded at once (no task system).
	vx::shared_ptr<ALSound> Tone(uint32_t frames = 50) {
		// At 20 ms a frame, the default 50 frames last 1 s and 500 last 10 s. The sound is ready
		// on return because loading runs inside the call when no task system is set.
		vx::shared_ptr<ToneData> data(new ToneData(1, 48000, 16, frames));
		sSound sound = mixer->LoadSoundData(data, "tone");
		EXPECT_TRUE(sound->IsReady());
		return vx::shared_ptr<ALSound>(static_cast<ALSound *>(sound.get()));
	}
	static MixerChannelState Looping(MixerPriority priority) { return MixerChannelState(priority, 1.0f, MixerRepeat); }
	vx::time Position(MixerChannel channel) { return mixer->GetChannelPosition(channel); }
	// A position of -1 s means that the channel has no stream. Update has to run between the
	// looks, because it is what takes played buffers off the queue and drops a finished stream.
	bool Drained(MixerChannel channel) {
		return Eventually([&] { return Position(channel) == vx::time(-1, 0); }, [&] { mixer->Update(); });
	}

	// Held by pointer so that a case can end one log and begin another at a moment of its choice.
	std::unique_ptr<vx::test::LockedLog> log = std::make_unique<vx::test::LockedLog>();
	vx::shared_ptr<ALMixer> mixer;
};

TEST_F(NullOutput, ChannelsAreAllocatedByStateAndPriority) {
	// Two sounds with different buffers let AL_BUFFER tell which of them sits on a channel.
	vx::shared_ptr<ALSound> busy = Tone(), requested = Tone();
	ASSERT_NE(busy->buffer.load(), requested->buffer.load());
	// Expects all channels to be free, so that the starts land on 0, 1, 2 and so on. Looping keeps
	// them busy for as long as the case needs, and 63 is the priority the requests compete with.
	auto fill = [&](MixerChannel count) {
		for (MixerChannel i = 0; i < count; ++i)
			ASSERT_EQ(mixer->Start(busy, Looping(63)), i);
	};
	const struct {
		const char *name;
		std::function<void()> setup;
		MixerPriority request;
		MixerChannel expected;
	} cases[] = {
	    {"the first free channel wins",
	     [&] {
		     // Channels 0 and 1 stay busy while 2 and those above it are free, so the lowest free
		     // index is 2.
		     fill(3);
		     mixer->Stop(2);
	     },
	     63, 2},
	    {"all busy at the same priority: the highest index", [&] { fill(64); }, 63, 63},
	    {"the lowest priority not above the request, the last among equals",
	     [&] {
		     // Against a request of 40 the channels at 63 are out of reach. Only 10 and 20, both
		     // at 5, may be taken, and the higher index wins.
		     fill(64);
		     mixer->SetChannelState(10, Looping(5));
		     mixer->SetChannelState(20, Looping(5));
	     },
	     40, 20},
	    {"every busy channel above the request",
	     [&] {
		     // The lowest priority in use is 5, above the request of 4, so no channel may be taken
		     // and the start is refused.
		     fill(64);
		     mixer->SetChannelState(10, Looping(5));
		     mixer->SetChannelState(20, Looping(5));
	     },
	     4, Mixer::ChannelError},
	    {"a paused channel is busy",
	     [&] {
		     // Channel 30 is the only one at priority 0, so a request of 0 can take nothing else.
		     // Were a paused channel counted as free, the priority would not matter.
		     fill(64);
		     mixer->Pause(30);
		     mixer->SetChannelState(30, Looping(0));
	     },
	     0, 30},
	    {"a stream's channel is never taken, even while its source is stopped",
	     [&] {
		     // No Update has run, so the stream's source has nothing queued and does not play.
		     // Judged by its source or by its priority of 0, channel 0 would be the first choice;
		     // the stream on it must rule it out, which leaves 63.
		     ASSERT_EQ(mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 10)), Looping(0)), 0);
		     for (MixerChannel i = 1; i < 64; ++i)
			     ASSERT_EQ(mixer->Start(busy, Looping(63)), i);
		     ASSERT_NE(State(0), AL_PLAYING);
	     },
	     63, 63},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Frees the channels of the case before, which the setups rely on.
		mixer->StopAll();
		c.setup();
		// A snapshot of the 64 sources, to prove below that the start touched no channel but the
		// one it answered.
		std::vector<ALint> states, buffers;
		for (MixerChannel i = 0; i < 64; ++i) {
			states.push_back(State(i));
			buffers.push_back(SourceInt(i, AL_BUFFER));
		}
		const MixerChannel channel = mixer->Start(requested, MixerChannelState(c.request));
		EXPECT_EQ(channel, c.expected);
		// If the start was refused, no index equals the answer and all 64 channels are compared.
		for (MixerChannel i = 0; i < 64; ++i) {
			if (i == channel)
				continue;
			EXPECT_EQ(State(i), states[i]) << i;
			EXPECT_EQ(SourceInt(i, AL_BUFFER), buffers[i]) << i;
		}
		if (channel != Mixer::ChannelError) {
			// The channel was handed over silent, so the new sound plays there, as the new state says.
			EXPECT_EQ(SourceInt(channel, AL_BUFFER), ALint(requested->buffer.load()));
			EXPECT_EQ(State(channel), AL_PLAYING);
			// The sound that was pushed out looped and the new state does not, so a leftover loop
			// flag would show here.
			EXPECT_EQ(SourceInt(channel, AL_LOOPING), 0);
			EXPECT_EQ(mixer->GetChannelState(channel).priority, c.request);
		}
	}
	EXPECT_THAT(log->Take(), IsEmpty());
}

TEST_F(NullOutput, AStreamPlaysUntilItsDataEndsAndGoesAtTheUpdateAfterItsLastBuffer) {
	// Three frames are 60 ms, far less than the queue can hold, so one update reads the data to
	// its end.
	vx::shared_ptr<ToneData> data(new ToneData(2, 48000, 16, 3));
	const MixerChannel channel = mixer->StreamData(data);
	ASSERT_EQ(channel, 0);
	// Nothing is queued before the first update, and yet it counts as playing.
	EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 0);
	EXPECT_EQ(mixer->GetPlayState(channel), MixerPlaying);

	mixer->Update();
	EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 3);
	// The data has ended while its buffers still play.
	EXPECT_EQ(mixer->GetPlayState(channel), MixerStopped);
	// The stream's record outlives its data's end for as long as buffers remain, so there is still
	// a position to report.
	EXPECT_NE(Position(channel), vx::time(-1, 0));
	// With the test's reference gone, the one live object is held by the mixer alone. It must be
	// released when the stream is dropped, not before.
	data.reset();
	EXPECT_EQ(ToneData::live, 1);
	ASSERT_TRUE(Drained(channel));
	EXPECT_EQ(ToneData::live, 0);
	EXPECT_EQ(State(channel), AL_STOPPED);
	EXPECT_EQ(mixer->GetPlayState(channel), MixerStopped);
	EXPECT_THAT(log->Take(), IsEmpty());
}

TEST_F(NullOutput, PauseResumeAndStop) {
	// 20 s of stream and 10 s of sound: neither can end by itself while the case runs.
	const MixerChannel stream = mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 1000)));
	const MixerChannel sound = mixer->Start(Tone(500));
	ASSERT_EQ(stream, 0);
	ASSERT_EQ(sound, 1);
	// Queues the stream's first buffers, so that Pause meets a source that is playing.
	mixer->Update();
	for (MixerChannel channel : {stream, sound}) {
		SCOPED_TRACE(channel);
		EXPECT_EQ(mixer->GetPlayState(channel), MixerPlaying);
		mixer->Pause(channel);
		EXPECT_EQ(mixer->GetPlayState(channel), MixerPaused);
		// A refill starts sources that have stopped for want of data; it must not wake one that
		// was paused.
		mixer->Update();
		EXPECT_EQ(mixer->GetPlayState(channel), MixerPaused);
		mixer->Resume(channel);
		EXPECT_EQ(mixer->GetPlayState(channel), MixerPlaying);
		EXPECT_EQ(State(channel), AL_PLAYING);
		mixer->Stop(channel);
		EXPECT_EQ(mixer->GetPlayState(channel), MixerStopped);
		EXPECT_EQ(Position(channel), vx::time(-1, 0));
	}
	// Stop releases the stream's data at once, without waiting for an update.
	EXPECT_EQ(ToneData::live, 0);
	for (MixerChannel invalid : {-1, 64, INT_MIN, INT_MAX})
		EXPECT_EQ(mixer->GetPlayState(invalid), MixerStateInvalidChannel);
}

TEST_F(NullOutput, FlushedStreamsKeepTheirPlayState) {
	const MixerChannel channel = mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 1000)));
	mixer->Update();
	ASSERT_EQ(State(channel), AL_PLAYING);

	// Paused: the refill queues, but nothing plays until Resume.
	mixer->Pause(channel);
	// Flushing empties the queue but keeps the stream and its paused state, which the next update
	// has to respect.
	mixer->FlushChannelBuffers(channel);
	EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 0);
	mixer->Update();
	EXPECT_EQ(mixer->GetPlayState(channel), MixerPaused);
	EXPECT_NE(State(channel), AL_PLAYING);
	// The queue is full at 32 buffers, which at 20 ms each is 640 ms of sound.
	EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 32);
	// Waiting, it loses nothing: what is queued is not counted as played.
	mixer->Update();
	EXPECT_EQ(SourceInt(channel, AL_BUFFERS_PROCESSED), 0);
	mixer->Resume(channel);
	EXPECT_EQ(State(channel), AL_PLAYING);
	EXPECT_EQ(mixer->GetPlayState(channel), MixerPlaying);

	// Playing: it plays again at the next refill.
	mixer->FlushChannelBuffers(channel);
	// The source stands still with nothing queued, although the stream still counts as playing;
	// the next update closes that gap.
	EXPECT_NE(State(channel), AL_PLAYING);
	mixer->Update();
	EXPECT_EQ(State(channel), AL_PLAYING);
	EXPECT_EQ(mixer->GetPlayState(channel), MixerPlaying);

	// A sound's channel only stops; an invalid one is left alone.
	const MixerChannel sound = mixer->Start(Tone(500));
	mixer->FlushChannelBuffers(sound);
	EXPECT_EQ(State(sound), AL_STOPPED);
	mixer->FlushChannelBuffers(64);
	mixer->FlushChannelBuffers(-1);
	EXPECT_THAT(log->Take(), IsEmpty());
}

TEST_F(NullOutput, APositionIsTheOldestQueuedTimePlusWhatPlayedOfIt) {
	const struct {
		const char *name;
		uint8_t channels, resolution;
		uint32_t frequency;
		vx::time oldest;
		// Counted in bytes. In the first case 19200 bytes at 4 bytes a stereo frame are 4800
		// frames, or 100 ms at 48 kHz. In the third, 88 bytes are 44 samples, about 0.998 ms,
		// which is cut to 0.
		int32_t offset;
		vx::time expected;
	} cases[] = {
	    {"16-bit stereo at 48 kHz", 2, 16, 48000, vx::time(2, 0), 19200, vx::time(2, 100000000)},
	    {"8-bit mono at 8 kHz", 1, 8, 8000, vx::time(0, 0), 4000, vx::time(0, 500000000)},
	    {"milliseconds toward zero", 1, 16, 44100, vx::time(1, 0), 88, vx::time(1, 0)},
	    {"nothing played yet", 2, 16, 48000, vx::time(3, 250000000), 0, vx::time(3, 250000000)},
	    {"two seconds queued", 2, 16, 48000, vx::time(0, 0), 384000, vx::time(2, 0)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vx::AudioFormat format;
		format.channels = c.channels;
		format.resolution = c.resolution;
		format.frequency = c.frequency;
		EXPECT_EQ(GetStreamPosition(format, c.oldest, c.offset), c.expected);
	}

	// A stream that waits paused with its buffers queued, sought to 2 s, is at 2 s.
	const MixerChannel stream = mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 1000)));
	// Pausing before the first update means that the source never starts, so the positions below
	// can be compared exactly.
	mixer->Pause(stream);
	mixer->Update();
	EXPECT_EQ(Position(stream), vx::time(0, 0));
	mixer->SeekStream(stream, vx::time(2, 0));
	// Right after the seek, with no update in between, the old buffers' times must no longer
	// count.
	EXPECT_EQ(Position(stream), vx::time(2, 0));
	// Played, it goes on from there.
	mixer->Resume(stream);
	EXPECT_TRUE(Eventually([&] { return vx::time(2, 0) < Position(stream); }, [&] { mixer->Update(); }));

	const MixerChannel sound = mixer->Start(Tone());
	// A channel playing a sound and an idle one both answer -1 s, as neither has a stream. An
	// index out of range answers a default time instead.
	EXPECT_EQ(Position(sound), vx::time(-1, 0));
	EXPECT_EQ(Position(40), vx::time(-1, 0));
	for (MixerChannel invalid : {64, -1, INT_MIN})
		EXPECT_EQ(Position(invalid), vx::time());
}

TEST_F(NullOutput, WarningsAndErrors) {
	// Built directly and never given to a loader, so it stays not ready.
	vx::shared_ptr<ALSound> late(new ALSound("late"));
	const struct {
		const char *name;
		// Operations that return nothing are wrapped to answer 0, which lets one table hold them
		// beside the calls that answer a channel.
		std::function<MixerChannel()> call;
		MixerChannel result;
		std::vector<std::string> lines;
	} cases[] = {
	    {"SeekStream without stream",
	     [&] {
		     mixer->SeekStream(7, vx::time(1, 0));
		     return 0;
	     },
	     0,
	     {"warn|SeekStream failed, no stream on channel 7"}},
	    {"SetStreamLoopPoint without stream",
	     [&] {
		     mixer->SetStreamLoopPoint(-3, vx::time(1, 0));
		     return 0;
	     },
	     0,
	     {"warn|SetStreamLoopPoint failed, no stream on channel -3"}},
	    {"a sound not ready", [&] { return mixer->Start(late); }, -1, {"warn|Sound 'late' is not ready"}},
	    {"no sound", [&] { return mixer->Start(nullptr); }, -1, {}},
	    {"no data", [&] { return mixer->StreamData(nullptr); }, -1, {}},
	    {"a stream of three channels",
	     [&] { return mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(3, 48000, 16, 10))); },
	     -1,
	     {"error|Cannot stream audio data of encoding 0, 3 channel(s) of 16 bits at 48000 Hz in frames of 5760 "
	      "bytes: OpenAL cannot play it"}},
	    {"a stream of 24 bits",
	     [&] { return mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 24, 10))); },
	     -1,
	     {"error|Cannot stream audio data of encoding 0, 2 channel(s) of 24 bits at 48000 Hz in frames of 5760 "
	      "bytes: OpenAL cannot play it"}},
	    {"a stream not PCM",
	     [&] {
		     return mixer->StreamData(
		         vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 10, 20, vx::AudioFormat::WiiADPCM)));
	     },
	     -1,
	     {"error|Cannot stream audio data of encoding 1, 2 channel(s) of 16 bits at 48000 Hz in frames of 3840 "
	      "bytes: OpenAL cannot play it"}},
	    {"a stream without frequency",
	     [&] { return mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 0, 16, 10))); },
	     -1,
	     {"error|Cannot stream audio data of encoding 0, 2 channel(s) of 16 bits at 0 Hz in frames of 4 bytes: "
	      "OpenAL cannot play it"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.call(), c.result);
		EXPECT_EQ(log->Take(), c.lines);
		// The temporaries made in the calls are gone by now, so a count above zero would mean that
		// the mixer kept data it had refused.
		EXPECT_EQ(ToneData::live, 0);
		// No channel was touched.
		for (MixerChannel i = 0; i < 64; ++i)
			EXPECT_EQ(State(i), AL_INITIAL) << i;
	}

	// Sounds that cannot be loaded become ready without buffer, and play nothing.
	const struct {
		const char *name;
		// The three objects are created together with the table, and the loop takes ownership of
		// one per round. The live count is therefore not checked inside it.
		ToneData *data;
		std::string line;
	} sounds[] = {
	    {"adpcm", new ToneData(1, 22050, 16, 10, 20, vx::AudioFormat::WiiADPCM),
	     "error|OpenAL mixer only supports PCM sound and 'adpcm' cannot be decoded to PCM"},
	    {"three", new ToneData(3, 22050, 16, 10), "error|Unsupported PCM format while loading sound 'three'"},
	    {"deep", new ToneData(2, 22050, 24, 10), "error|Unsupported PCM format while loading sound 'deep'"},
	};
	for (const auto &c : sounds) {
		SCOPED_TRACE(c.name);
		vx::shared_ptr<ToneData> data(c.data);
		sSound sound = mixer->LoadSoundData(data, c.name);
		EXPECT_TRUE(sound->IsReady());
		EXPECT_EQ(static_cast<ALSound *>(sound.get())->buffer.load(), 0u);
		EXPECT_THAT(log->Take(), ElementsAre(c.line));
		// A sound without a buffer may still be started: it gets a channel and stops at once.
		// Waiting for that stop frees channel 0 for the next round.
		const MixerChannel channel = mixer->Start(sound);
		EXPECT_EQ(channel, 0);
		EXPECT_TRUE(Eventually([&] { return mixer->GetPlayState(channel) == MixerStopped; }));
	}

	// Operations on channels that do not exist do nothing.
	for (MixerChannel invalid : {64, -1, INT_MIN}) {
		mixer->SetChannelState(invalid, MixerChannelState(0));
		mixer->Stop(invalid);
		mixer->Pause(invalid);
		mixer->Resume(invalid);
		mixer->SetChannelStreamDataTransform(invalid, vx::Matrix4());
	}
	EXPECT_THAT(log->Take(), IsEmpty());

	// Closed, there is no buffer to load into, and no channel.
	mixer->Close();
	// Close logs a line of its own, which must not mix with the load's error.
	log->Take();
	// Loading fails for want of a buffer, yet the sound still becomes ready, so code that waits
	// for it does not wait for ever.
	sSound sound = mixer->LoadSoundData(vx::shared_ptr<ToneData>(new ToneData(1, 48000, 16, 10)), "closed");
	EXPECT_TRUE(sound->IsReady());
	EXPECT_THAT(log->Take(), ElementsAre("error|Failed to generate sound buffer"));
	EXPECT_EQ(mixer->Start(Tone()), Mixer::ChannelError);
}

TEST_F(NullOutput, OpenTwiceChangesNothingAndCloseEndsEverything) {
	// SetUp opened the mixer before the timer thread below was registered. Closing it lets the
	// next Open find that thread and create its timer.
	mixer->Close();
	// With a timer thread that never fires: the open keeps its one timer.
	vx::timer_thread timer("Timer");
	vx::SetTimerThread(&timer);
	// Reset first, because a plain assignment would construct the new log while the old one still
	// existed.
	log.reset();
	log = std::make_unique<vx::test::LockedLog>();
	ASSERT_TRUE(mixer->Open());
	const std::vector<std::string> lines = log->Take();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_THAT(lines[0], ::testing::MatchesRegex("debug\\|OpenAL ready on device '.+' - @[0-9]+hz"));
	// The timer and a source name are kept to show that the second Open replaces neither.
	void *const update_timer = mixer->update_timer;
	ASSERT_NE(update_timer, nullptr);
	const uint32_t source = mixer->GetSource(0);
	const MixerChannel playing = mixer->Start(Tone(500));

	EXPECT_TRUE(mixer->Open());
	EXPECT_EQ(mixer->update_timer, update_timer);
	EXPECT_EQ(mixer->GetSource(0), source);
	EXPECT_EQ(State(playing), AL_PLAYING);
	EXPECT_THAT(log->Take(), IsEmpty());

	const MixerChannel stream = mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 1000)));
	mixer->Update();
	// Closes with a sound and a stream still on their channels: both must end, and the stream's
	// data must be freed with them.
	mixer->Close();
	EXPECT_EQ(mixer->update_timer, nullptr);
	EXPECT_FALSE(mixer->IsOpen());
	EXPECT_EQ(ToneData::live, 0);
	EXPECT_EQ(mixer->GetSource(0), 0u);
	EXPECT_THAT(log->Take(), ElementsAre("debug|OpenAL context destroyed"));
	// Closed, nothing plays and nothing breaks.
	EXPECT_EQ(mixer->GetPlayState(stream), MixerStopped);
	// The data is refused and released at once, as on an open mixer that cannot play its format.
	EXPECT_EQ(mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 10))), Mixer::ChannelError);
	mixer->Update();
	mixer->Close();
	EXPECT_THAT(log->Take(), IsEmpty());

	ASSERT_TRUE(mixer->Open());
	// The timer thread is a local that ends before TearDown, so the mixer must be closed, and its
	// timer gone, before the thread is unregistered.
	mixer->Close();
	vx::SetTimerThread(nullptr);
	log.reset();
	log = std::make_unique<vx::test::LockedLog>();
}

TEST_F(NullOutput, MasterVolumeHasAFloor) {
	const struct {
		// Values below 0.01 are raised to it. NaN is the subtle case: comparisons with it are
		// false, so a plain test for "less than the floor" would let it through.
		float set, expected;
	} cases[] = {
	    {1, 1},           {0.5f, 0.5f},    {2, 2},
	    {0.011f, 0.011f}, {0.01f, 0.01f},  {0, 0.01f},
	    {-1, 0.01f},      {1e-30f, 0.01f}, {std::numeric_limits<float>::quiet_NaN(), 0.01f},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.set);
		mixer->SetMasterVolume(c.set);
		EXPECT_EQ(mixer->GetMasterVolume(), c.expected);
	}
}

TEST_F(NullOutput, ChannelStatesReadBackFromTheSource) {
	MixerChannelState state(17, vx::Vector3(1, 2, 3), vx::Vector3(-4, 5, -6), 0.25f, MixerRepeat, 1.5f);
	// Set to something other than zero to show that panning is not kept: it reads back as 0 below.
	state.panning = 0.75f;
	const MixerChannel sound = mixer->Start(Tone(), state);
	const MixerChannelState read = mixer->GetChannelState(sound);
	EXPECT_EQ(read.priority, 17);
	EXPECT_EQ(read.loop_mode, MixerRepeat);
	// The fractions used here are exact in binary floating point, so the values can be compared
	// for equality.
	EXPECT_EQ(read.volume, 0.25f);
	EXPECT_EQ(read.pitch, 1.5f);
	EXPECT_EQ(read.panning, 0.0f);
	EXPECT_EQ(read.position, vx::Vector3(1, 2, 3));
	EXPECT_EQ(read.velocity, vx::Vector3(-4, 5, -6));

	// A looping stream loops by itself, its source does not: the state says it repeats.
	const MixerChannel stream =
	    mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 10)), Mixer::repeat_channel_state);
	EXPECT_EQ(SourceInt(stream, AL_LOOPING), 0);
	EXPECT_EQ(mixer->GetChannelState(stream).loop_mode, MixerRepeat);
	// The loop mode of a new state reaches a running stream as well: without repeat, its looping
	// ends.
	mixer->SetChannelState(stream, MixerChannelState(63));
	EXPECT_EQ(mixer->GetChannelState(stream).loop_mode, MixerNoLoop);
	// Setting a loop point is enough to make the stream repeat again, even when the point is its
	// very start.
	mixer->SetStreamLoopPoint(stream, vx::time(0, 0));
	EXPECT_EQ(mixer->GetChannelState(stream).loop_mode, MixerRepeat);

	// An index out of range answers the default state rather than that of some other channel.
	for (MixerChannel invalid : {64, -1}) {
		const MixerChannelState fallback = mixer->GetChannelState(invalid);
		EXPECT_EQ(fallback.priority, 63);
		EXPECT_EQ(fallback.loop_mode, MixerNoLoop);
		EXPECT_EQ(fallback.volume, 1.0f);
		EXPECT_EQ(fallback.pitch, 1.0f);
		EXPECT_EQ(fallback.position, vx::Vector3());
	}
}

// OpenAL's world is the engine's mirrored in z: the listener looks along its z axis with y up there.
TEST_F(NullOutput, TheListenerLooksAlongZWithYUpMirroredInZ) {
	// Read in threes: the x, y and z axes, then the position. OpenAL's orientation is the z axis
	// followed by the y axis, so (0.6, 0, 0.8) becomes (0.6, 0, -0.8) and the position (7, 8, 9)
	// becomes (7, 8, -9).
	const vx::Matrix4 listener(0, 0, -1, 0, 1, 0, 0.6f, 0, 0.8f, 7, 8, 9);
	mixer->SetListener(listener);
	ALfloat position[3] = {}, orientation[6] = {};
	alGetListenerfv(AL_POSITION, position);
	alGetListenerfv(AL_ORIENTATION, orientation);
	EXPECT_THAT(position, ElementsAre(7, 8, -9));
	EXPECT_THAT(orientation, ElementsAre(0.6f, 0, -0.8f, 0, 1, 0));
	// A source's position and velocity cross the same way, and read back as they were set.
	MixerChannelState placed(Mixer::default_priority, vx::Vector3(1, 2, 3), vx::Vector3(-4, 5, -6));
	// Nothing plays on channel 0: a state is written to the source of an idle channel too.
	mixer->SetChannelState(0, placed);
	ALfloat source_position[3] = {}, velocity[3] = {};
	alGetSourcefv(mixer->GetSource(0), AL_POSITION, source_position);
	alGetSourcefv(mixer->GetSource(0), AL_VELOCITY, velocity);
	EXPECT_THAT(source_position, ElementsAre(1, 2, -3));
	EXPECT_THAT(velocity, ElementsAre(-4, 5, 6));
	EXPECT_EQ(mixer->GetChannelState(0).position, vx::Vector3(1, 2, 3));
	EXPECT_EQ(mixer->GetChannelState(0).velocity, vx::Vector3(-4, 5, -6));
	// The listener set above is not read back; the answer is the identity matrix.
	const vx::Matrix4 identity = mixer->GetListener();
	EXPECT_TRUE(std::equal(std::begin(identity.e), std::end(identity.e), std::begin(vx::Matrix4::Identity.e)));
}

TEST_F(NullOutput, DataThatNeverYieldsOrEndsAtOnceCannotHoldTheUpdate) {
	// Ready for ever and always empty: a bounded number of asks per update, and it waits.
	vx::shared_ptr<ToneData> silent(new ToneData(2, 48000, 16, 10));
	silent->never_yields = true;
	const MixerChannel waiting = mixer->StreamData(silent);
	for (int update = 1; update <= 3; ++update) {
		mixer->Update();
		// The count is exact: an update spends its whole allowance of empty asks on this stream
		// and then moves on.
		EXPECT_EQ(silent->frames_asked, update * ALStream::max_empty_frames_per_refill);
	}
	EXPECT_EQ(mixer->GetPlayState(waiting), MixerPlaying);
	EXPECT_GE(ALStream::max_empty_frames_per_refill, 8);

	// Looping data that ends again with no frame since its last loop: ended, and gone once drained.
	const struct {
		const char *name;
		uint32_t frames;
		// Three frames of 20 ms end at 60 ms, so the second case seeks exactly to the end. A
		// default time here means that no loop point is set.
		vx::time loop_point;
		int seeks;
	} cases[] = {
	    {"empty data", 0, vx::time(), 1},
	    {"a loop point at the end", 3, vx::time(0, 60000000), 1},
	    {"a loop point past the end", 3, vx::time(100, 0), 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vx::shared_ptr<ToneData> data(new ToneData(2, 48000, 16, c.frames));
		const MixerChannel channel = mixer->StreamData(data, Mixer::repeat_channel_state);
		if (c.loop_point != vx::time())
			mixer->SetStreamLoopPoint(channel, c.loop_point);
		mixer->Update();
		EXPECT_EQ(mixer->GetPlayState(channel), MixerStopped);
		// One seek back is allowed. When it brings no frame the stream counts as ended, where
		// seeking again would never finish.
		EXPECT_EQ(data->seeks, c.seeks);
		ASSERT_TRUE(Drained(channel));
	}

	// A disconnected source ends its stream.
	vx::shared_ptr<ToneData> lost(new ToneData(2, 48000, 16, 1000));
	const MixerChannel channel = mixer->StreamData(lost);
	mixer->Update();
	// What was queued before the loss still plays, at most 640 ms of it, and then the stream goes
	// although most of its 20 s were never read.
	lost->Disconnect();
	ASSERT_TRUE(Drained(channel));
	mixer->Stop(waiting);
}

TEST_F(NullOutput, ALoopingStreamSeeksBackToItsLoopPoint) {
	vx::shared_ptr<ToneData> data(new ToneData(2, 48000, 16, 10));
	const MixerChannel channel = mixer->StreamData(data, Mixer::repeat_channel_state);
	mixer->Update();
	// 32 buffers from 10 frames: the start, then back to the start twice.
	EXPECT_EQ(data->seeks, 3);
	// Three whole rounds fill 30 buffers, with a seek at the end of each. The last 2 buffers come
	// from the fourth round, so frame 2 is next.
	EXPECT_EQ(data->next, 2u);
	mixer->SetStreamLoopPoint(channel, vx::time(0, 100000000));
	mixer->Stop(channel);

	vx::shared_ptr<ToneData> other(new ToneData(2, 48000, 16, 10));
	const MixerChannel looped = mixer->StreamData(other, Mixer::repeat_channel_state);
	// 100 ms is the start of frame 5, so later rounds hold frames 5 to 9.
	mixer->SetStreamLoopPoint(looped, vx::time(0, 100000000));
	mixer->Update();
	// 10 frames, then 5 from the loop point 4 times, then 2 more.
	EXPECT_EQ(other->seeks, 5);
	// 10 frames and 4 rounds of 5 make 30 buffers; frames 5 and 6 fill the last two, and frame 7
	// is next.
	EXPECT_EQ(other->next, 7u);
	// A seek moves the data and the stream's times, and a transform reaches the data.
	mixer->SeekStream(looped, vx::time(0, 40000000));
	// 40 ms at 20 ms a frame is frame 2, and the data has moved before any update runs.
	EXPECT_EQ(other->next, 2u);
	mixer->SetChannelStreamDataTransform(looped, vx::Matrix4::TranslationMatrix(vx::Vector3(1, 2, 3)));
	EXPECT_EQ(other->transforms, 1);
	EXPECT_EQ(other->last_transform.GetTranslation(), vx::Vector3(1, 2, 3));
	mixer->Stop(looped);
}

TEST_F(NullOutput, FreeingASoundTwiceLeavesOtherSoundsAlone) {
	vx::shared_ptr<ALSound> first = Tone();
	// Kept aside because FreeSound sets the sound's own buffer to 0.
	const ALuint name = first->buffer.load();
	mixer->FreeSound(first);
	EXPECT_EQ(first->buffer.load(), 0u);
	EXPECT_FALSE(alIsBuffer(name));
	vx::shared_ptr<ALSound> second = Tone();
	// OpenAL may hand a deleted name out again, so the second sound can own the very name the
	// first one had. Freeing the first again must act on its buffer of 0 and not on that old name.
	mixer->FreeSound(first);
	EXPECT_TRUE(alIsBuffer(second->buffer.load()));
	mixer->FreeSound(nullptr);
	// A sound of another mixer has nothing here.
	vx::shared_ptr<Sound> foreign(new Sound("foreign"));
	// A plain Sound has no OpenAL buffer, so the mixer must not treat it as one of its own.
	mixer->FreeSound(foreign);
	mixer->FreeSound(second);
}

// The loading task runs on the mixer's worker; an affinity past the last worker means the last one.
TEST_F(NullOutput, SoundsLoadOnTheMixersWorker) {
	struct WorkerData : ToneData {
		WorkerData() : ToneData(1, 48000, 16, 5) {}
		uint64_t GetFrame(void *buffer, vx::time &timestamp) override {
			// Adds 1 for a frame that is read on worker 1 and 0 for one read elsewhere. A total
			// equal to the number of frames proves that all of them were read there.
			on_worker_1 += vx::bound_calls::RunsBoundHere(*vx::GetTaskSystem(), 1);
			return ToneData::GetFrame(buffer, timestamp);
		}
		std::atomic<int> on_worker_1{0};
	};
	vx::task_system tasks;
	vx::SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	// With two workers the last one is worker 1, so affinities 1 and 5 must end on the same
	// worker.
	for (vx::task_affinity affinity : {1, 5}) {
		SCOPED_TRACE(int(affinity));
		mixer->affinity = affinity;
		vx::shared_ptr<WorkerData> data(new WorkerData);
		sSound sound = mixer->LoadSoundData(data, "on worker");
		// The count and the buffer are looked at only once the sound is ready, since the loading
		// task works on both until then.
		ASSERT_TRUE(Eventually([&] { return sound->IsReady(); }));
		EXPECT_EQ(data->on_worker_1, 5);
		EXPECT_NE(static_cast<ALSound *>(sound.get())->buffer.load(), 0u);
		EXPECT_EQ(static_cast<ALSound *>(sound.get())->size.load(), 5 * data->frame_bytes);
	}
	tasks.DeleteWorkers();
	// The task system is a local of this case, so it is unregistered before TearDown releases the
	// mixer.
	vx::SetTaskSystem(nullptr);
	mixer->affinity = 1;
}

// The script's thread and the mixer's worker at once: updates from the timer on worker 1, sounds
// loaded there, and two threads starting, streaming, asking and stopping on the same channels.
TEST_F(NullOutput, CallsFromSeveralThreadsAtOnce) {
	// The fixture's mixer was opened without a timer or workers. It goes first, and a new one is
	// made after both are registered.
	mixer.reset();
	vx::timer_thread timer("Timer");
	ASSERT_TRUE(timer.Start(1));
	vx::SetTimerThread(&timer);
	log.reset();
	log = std::make_unique<vx::test::LockedLog>();
	auto tasks = std::make_unique<vx::task_system>();
	vx::SetTaskSystem(tasks.get());
	tasks->CreateWorkers(2);

	mixer = new ALMixer;
	ASSERT_TRUE(mixer->Open());
	sSound sound = mixer->LoadSoundData(vx::shared_ptr<ToneData>(new ToneData(1, 48000, 16, 5)), "shared");
	ASSERT_TRUE(Eventually([&] { return sound->IsReady(); }));

	// Nothing the calls answer is checked, because the other thread may stop or take over the
	// channel at any moment. The case shows that the calls bear this without a crash, a hang or
	// leaked data.
	auto player = [&](bool streams) {
		for (int i = 0; i < 150; ++i) {
			const MixerChannel channel =
			    streams ? mixer->StreamData(vx::shared_ptr<ToneData>(new ToneData(2, 48000, 16, 4)),
			                                MixerChannelState(MixerPriority(i % 64)))
			            : mixer->Start(sound, MixerChannelState(MixerPriority(i % 64)));
			mixer->GetPlayState(channel);
			mixer->GetChannelState(channel);
			mixer->GetChannelPosition(channel);
			// Reaches for the neighbour, which the other thread may be using; the remainder wraps
			// channel 63 to 0.
			mixer->SetChannelState((channel + 1) % 64, MixerChannelState(MixerPriority(i % 64)));
			if (streams) {
				mixer->SeekStream(channel, vx::time());
				mixer->FlushChannelBuffers(channel);
			}
			// Only every third start is stopped, so channels fill up and later starts have to
			// compete by priority.
			if (i % 3 == 0)
				mixer->Stop(channel);
			mixer->Update();
		}
	};
	std::thread sounds(player, false), streams(player, true);
	sounds.join();
	streams.join();
	mixer->StopAll();
	// Whatever order the two threads ran in, StopAll must release the data of the streams they
	// left behind.
	EXPECT_EQ(ToneData::live, 0);

	mixer.reset(); // closed and deleted on worker 1
	sound.reset();
	// The mixer and the sound are released while the timer and the workers still run, because the
	// mixer's deletion needs worker 1.
	timer.Stop();
	tasks->DeleteWorkers();
	// Looked at only after the workers have ended, since the deletion on worker 1 may finish later
	// than the reset that asked for it.
	EXPECT_EQ(g_mixer.load(), nullptr);
	vx::SetTaskSystem(nullptr);
	tasks.reset();
	log.reset();
	// The timer thread is a local too, so its global pointer must be cleared before this body
	// returns.
	vx::SetTimerThread(nullptr);
	log = std::make_unique<vx::test::LockedLog>();
}

} // namespace
