/*
 * Tests the life of a mixer with a TestMixer that records what reaches it: registration in
 * g_mixer, updates, closing and deletion, and playing from files. Opening sets a timer whose ticks
 * queue updates on the worker given by the mixer's affinity. A queued update holds a reference,
 * and the last release has the mixer close and delete itself on that worker, or at once on the
 * releasing thread when there are no workers. The fixture starts the timer thread and the task
 * system on request and takes them down in the order their users need.
 */
#include "engine/foundation/log.h"
#include "engine/foundation/thread.h"
#include "engine/foundation/timer_thread.h"
#include "engine/mixer/audio_io.h"
#include "engine/mixer/mixer.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/stream_capture.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/scripted_audio.h"
#include "tests/engine/mixer/test_mixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::audio;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vx::test::Eventually;
using vx::test::LockedLog;
using vx::test::MixerRecord;
using vx::test::TestMixer;

class MixerBase : public ::testing::Test {
protected:
	void SetUp() override {
		// Assertions report on stderr and never wait for a click.
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		// The default state is a global that one test rewrites; it is kept here and put back in
		// TearDown so later tests see the original values.
		saved_default = Mixer::default_channel_state;
		vx::SetAudioIO(&codecs);
		codecs.codecs.push_back(new vx::test::ScriptedCodec(counters, "scripted", "snd", "snd:"));
	}
	void TearDown() override {
		Mixer::default_channel_state = saved_default;
		// Joined first: a tick may still be inside the task system, releasing a mixer.
		if (timer)
			timer->Stop();
		if (tasks) {
			tasks->DeleteWorkers();
			vx::SetTaskSystem(nullptr);
			tasks.reset();
		}
		// The log has a flush timer on the timer thread, so it goes while that thread's object
		// still exists.
		log.reset();
		if (timer) {
			vx::SetTimerThread(nullptr);
			timer.reset();
		}
		vx::SetAudioIO(nullptr);
		EXPECT_EQ(g_mixer.load(), nullptr);
		// Audio data still alive here means a mixer or a test kept a reference too long.
		EXPECT_EQ(counters.live, 0);
	}

	// A timer thread that does not run keeps its timers without ever firing them.
	void StartTimerThread(bool running = true) {
		timer = std::make_unique<vx::timer_thread>("Timer");
		if (running)
			ASSERT_TRUE(timer->Start(1));
		vx::SetTimerThread(timer.get());
		log.reset(); // made again after the timer: its flush timer goes there
		log = std::make_unique<LockedLog>();
	}
	// A task system with that many workers (0: calls run at once on the caller).
	void StartTasks(int workers) {
		tasks = std::make_unique<vx::task_system>();
		vx::SetTaskSystem(tasks.get());
		if (workers)
			tasks->CreateWorkers(workers);
	}
	std::vector<std::string> TakeLog() { return log ? log->Take() : std::vector<std::string>(); }

	MixerChannelState saved_default;
	vx::test::AudioCounters counters;
	vx::AudioIO codecs;
	std::unique_ptr<vx::timer_thread> timer;
	std::unique_ptr<vx::task_system> tasks;
	std::unique_ptr<LockedLog> log = std::make_unique<LockedLog>();
	MixerRecord record;
};

using MixerSingleInstance = MixerBase;

TEST_F(MixerSingleInstance, OneMixerAfterAnotherRaisesNoAssertion) {
	StreamCapture capture(stderr);
	// The second round stays quiet if the first mixer's end cleared g_mixer, since the constructor
	// asserts that it is null.
	for (int round = 0; round < 2; ++round) {
		vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
		EXPECT_EQ(g_mixer.load(), mixer.get());
		EXPECT_EQ(mixer->affinity.load(), 1);
		EXPECT_EQ(mixer->update_timer, nullptr);
		mixer.reset();
		EXPECT_EQ(g_mixer.load(), nullptr);
	}
	EXPECT_EQ(capture.Stop(), "");
	EXPECT_EQ(record.deleted, 2);
}

TEST_F(MixerSingleInstance, ASecondMixerIsReportedAndTakesThePlaceOfTheFirst) {
	StreamCapture capture(stderr);
	vx::shared_ptr<TestMixer> first(new TestMixer(record));
	// The assertion reports and the constructor carries on, so the second mixer is fully made and
	// overwrites g_mixer.
	vx::shared_ptr<TestMixer> second(new TestMixer(record));
	const std::string report = capture.Stop();
	EXPECT_THAT(report, HasSubstr("ASSERT(g_mixer == nullptr) failed!"));
	EXPECT_THAT(report, HasSubstr("in function 'vx::audio::Mixer::Mixer'"));
	EXPECT_EQ(g_mixer.load(), second.get());

	// The first one's end leaves the living second one in place, and the second one's end
	// raises nothing.
	StreamCapture quiet(stderr);
	first.reset();
	EXPECT_EQ(g_mixer.load(), second.get());
	second.reset();
	EXPECT_EQ(g_mixer.load(), nullptr);
	EXPECT_EQ(quiet.Stop(), "");
}

TEST_F(MixerSingleInstance, AMixerEndingWhenNoneIsRegisteredIsReported) {
	vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
	// Takes the registration away behind the mixer's back. The destructor then reports the null
	// pointer, yet the deletion still completes and is counted.
	g_mixer = nullptr;
	StreamCapture capture(stderr);
	mixer.reset();
	const std::string report = capture.Stop();
	EXPECT_THAT(report, HasSubstr("ASSERT(g_mixer != nullptr) failed!"));
	EXPECT_THAT(report, HasSubstr("in function 'vx::audio::Mixer::~Mixer'"));
	EXPECT_EQ(g_mixer.load(), nullptr);
	EXPECT_EQ(record.deleted, 1);
}

using MixerDeletion = MixerBase;

// No tick fires here: the test's release is the last one.
TEST_F(MixerDeletion, WithoutWorkersTheLastReleaseClosesAndDeletesBeforeItReturns) {
	// Open still creates update_timer, but without ticks no queued update can take a reference
	// that outlasts the test's.
	StartTimerThread(false);
	for (bool task_system : {false, true}) {
		SCOPED_TRACE(task_system ? "task system without workers" : "no task system");
		if (task_system)
			StartTasks(0);
		vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
		ASSERT_TRUE(mixer->Open());
		ASSERT_NE(mixer->update_timer, nullptr);
		// Drops what making and opening the mixer left behind, so the lists below hold what the
		// release caused.
		record.Take();
		TakeLog();
		mixer.reset();
		EXPECT_THAT(record.Take(), ElementsAre("Close", "delete"));
		EXPECT_THAT(TakeLog(), ElementsAre("debug|Deleting mixer"));
		EXPECT_EQ(g_mixer.load(), nullptr);
	}
}

TEST_F(MixerDeletion, WithWorkersTheMixerIsClosedAndDeletedOnItsOwnWorker) {
	StartTimerThread(false);
	StartTasks(3);
	for (vx::task_affinity affinity : {1, 0, 2}) {
		SCOPED_TRACE(int(affinity));
		// Cleared in each round, or the true left by an earlier affinity would hide a failure of
		// the next.
		record.deleted_on_own_worker = false;
		vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
		mixer->affinity = affinity; // as a front moves it
		ASSERT_TRUE(mixer->Open());
		record.Take();
		mixer.reset();
		// With workers the release just queues the closing and deletion, so nothing can be
		// compared before they have run.
		tasks->WaitAllTasks();
		EXPECT_THAT(record.Take(), ElementsAre("Close", "delete"));
		EXPECT_TRUE(record.deleted_on_own_worker);
		EXPECT_EQ(g_mixer.load(), nullptr);
	}
	EXPECT_EQ(record.misplaced_updates, 0);
}

using MixerUpdates = MixerBase;

TEST_F(MixerUpdates, AnOpenMixerIsUpdatedOnItsWorkerUntilItCloses) {
	StartTimerThread();
	const struct {
		int workers;
		vx::task_affinity affinity;
	} cases[] = {{0, 1}, {2, 1}, {2, 0}, {3, 2}};
	// With 0 workers the update runs on the ticking thread; {2, 0} and {3, 2} show that the
	// affinity, not a fixed worker, decides the place.
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.workers) + " workers, affinity " + std::to_string(c.affinity));
		StartTasks(c.workers);
		vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
		mixer->affinity = c.affinity;
		record.updates = 0;
		ASSERT_TRUE(mixer->Open());
		EXPECT_TRUE(Eventually([&] { return record.updates >= 3; }));
		mixer->Close();
		// A tick before Close may have queued an update; it has to run before the count is taken,
		// or it would look like an update after closing.
		tasks->WaitAllTasks();
		const int after_close = record.updates;
		// No timer holds the mixer any more: once the last update's call is released, the only
		// reference left is ours.
		EXPECT_TRUE(Eventually([&] { return mixer->get_refcount() == 1; }));
		mixer.reset();
		tasks->WaitAllTasks();
		EXPECT_EQ(record.updates, after_close);
		tasks->DeleteWorkers();
		vx::SetTaskSystem(nullptr);
		tasks.reset();
	}
	EXPECT_EQ(record.misplaced_updates, 0);
}

// Holds a worker until released.
std::atomic<bool> worker_held{false};
// A test has to clear the flag before it waits for the tasks, as the held worker gets to nothing
// else until then.
void HoldWorker() {
	while (worker_held.load())
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(MixerUpdates, EveryTickQueuesOneMoreUpdateThatHoldsTheMixerUntilItHasRun) {
	StartTimerThread();
	StartTasks(2);
	vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
	// Raised before the call is queued; a worker that found it false would leave at once and hold
	// nothing.
	worker_held = true;
	using hold_call = vx::basic_static_call<void, vx::type_list<>, vx::type_list<>>;
	// Goes to worker 1, the mixer's initial affinity, so the updates pile up behind it.
	tasks->queue_call(new hold_call(HoldWorker), 1);
	ASSERT_TRUE(mixer->Open());
	EXPECT_TRUE(Eventually([&] { return tasks->GetWorkerQueueLength(1) >= 3; }));
	mixer->Close();
	// Close has ended the ticks, so the length no longer changes. The running hold call is not
	// part of it: with 3 updates waiting, the mixer has 1 + 3 = 4 references, and 3 updates run
	// once the worker is let go.
	const uint32_t queued = tasks->GetWorkerQueueLength(1);
	EXPECT_EQ(record.updates, 0);
	EXPECT_EQ(uint32_t(mixer->get_refcount()), 1 + queued);

	worker_held = false;
	tasks->WaitAllTasks();
	EXPECT_EQ(uint32_t(record.updates), queued);
	// A worker releases each call just after running it.
	EXPECT_TRUE(Eventually([&] { return mixer->get_refcount() == 1; }));
	EXPECT_EQ(record.misplaced_updates, 0);
	mixer.reset();
	tasks->WaitAllTasks();
}

TEST_F(MixerUpdates, ATickNeverRevivesAMixerThatNobodyHolds) {
	StartTimerThread();
	StartTasks(0);
	// No counted reference exists yet, so a tick must leave the mixer alone, neither updating nor
	// deleting it.
	auto *mixer = new TestMixer(record);
	ASSERT_TRUE(mixer->Open());
	std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a tick or two pass over it
	EXPECT_EQ(record.deleted, 0);
	EXPECT_EQ(record.updates, 0);
	vx::shared_ptr<TestMixer> held(mixer);
	EXPECT_TRUE(Eventually([&] { return record.updates >= 1; }));
	// The last release may be an update's on the timer thread.
	held.reset();
	EXPECT_TRUE(Eventually([&] { return record.deleted == 1; }));
}

using MixerFiles = MixerBase;

TEST_F(MixerFiles, LoadSoundDecodesWhatACodecOpensAndReportsWhatNoneOpens) {
	vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
	sSound sound = mixer->LoadSound("snd:a.wav");
	ASSERT_NE(sound, nullptr);
	EXPECT_STREQ(sound->GetName().c_str(), "snd:a.wav");
	// The call holds the data while the mixer starts loading it.
	EXPECT_THAT(record.Take(), ElementsAre("LoadSoundData snd:a.wav refs 1"));
	// This mixer does not keep the data it loads from, so it is freed by the time the call
	// returns.
	EXPECT_EQ(counters.live, 0);
	EXPECT_THAT(TakeLog(), IsEmpty());

	EXPECT_EQ(mixer->LoadSound("missing.wav"), nullptr);
	EXPECT_THAT(TakeLog(), ElementsAre("error|Unsupported audio format 'missing.wav'"));
	EXPECT_THAT(record.Take(), IsEmpty());

	// With no codecs registered at all the outcome is the same as for an unknown format: null and
	// one error line.
	vx::SetAudioIO(nullptr);
	EXPECT_EQ(mixer->LoadSound("snd:a.wav"), nullptr);
	EXPECT_THAT(TakeLog(), ElementsAre("error|Unsupported audio format 'snd:a.wav'"));
}

TEST_F(MixerFiles, StreamHoldsTheDataForTheCallAndReportsNothingWhenNoCodecOpensIt) {
	vx::shared_ptr<TestMixer> mixer(new TestMixer(record));
	EXPECT_EQ(mixer->Stream("missing.wav"), Mixer::ChannelError);
	EXPECT_THAT(record.Take(), IsEmpty());

	// No channel free: the data and its file go at once.
	mixer->free_channels = false;
	EXPECT_EQ(mixer->Stream("snd:a.wav"), Mixer::ChannelError);
	EXPECT_THAT(record.Take(), ElementsAre("StreamData 63 refs 1"));
	EXPECT_EQ(counters.live, 0);

	// A channel: the stream keeps the data until it ends.
	mixer->free_channels = true;
	// 0 is a valid channel; failure is -1.
	EXPECT_EQ(mixer->Stream("snd:a.wav", MixerChannelState(9)), 0);
	EXPECT_THAT(record.Take(), ElementsAre("StreamData 9 refs 1"));
	EXPECT_EQ(counters.live, 1);
	// Closing ends the stream, and with it goes the last reference to the data.
	mixer->Close();
	EXPECT_EQ(counters.live, 0);
	EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(MixerFiles, EveryOmittedStateIsTheDefaultStateAtTheMomentOfTheCall) {
	vx::shared_ptr<TestMixer> held(new TestMixer(record));
	Mixer &mixer = *held;
	sSound sound(new Sound("s"));
	// The omitted state is evaluated at each call, so the three Start calls record 63, 5 and 200
	// as the global changes between them.
	mixer.Start(sound);
	Mixer::default_channel_state = MixerChannelState(5);
	mixer.Start(sound);
	mixer.Stream("snd:a");
	vx::shared_ptr<vx::AudioData> data(codecs.Open("snd:b"));
	mixer.StreamData(data);
	Mixer::default_channel_state.priority = 200;
	mixer.Start(sound);
	EXPECT_THAT(record.Take(),
	            ElementsAre("Start 63", "Start 5", "StreamData 5 refs 1", "StreamData 5 refs 1", "Start 200"));
	mixer.Close();
}

} // namespace
