/*
 * Exercises MixerAsync, a front that turns mixer operations into calls for the mixer's worker and
 * hands results back through futures; LoadSound is the exception and runs on the caller. A
 * recording mixer behind the front notes calls and counts those that ran on the wrong worker, so
 * tests can compare order, arguments and place. The usual path is to make the mixer, put fronts on
 * it, wait on the future of Close to drain the queue, drop the references and wait for the
 * deletion, which with workers happens later on the mixer's worker.
 */
#include "engine/foundation/timer_thread.h"
#include "engine/mixer/audio_io.h"
#include "engine/mixer/mixer_async.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/scripted_audio.h"
#include "tests/engine/mixer/test_mixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::audio;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using vx::test::Eventually;
using vx::test::MixerRecord;

// A recording mixer that keeps its master volume, notes every operation with the place it ran,
// and can hold its worker inside GetListener until the test lets it go.
class FrontMixer : public vx::test::TestMixer {
public:
	explicit FrontMixer(MixerRecord &record) : TestMixer(record), record(record) {}

	float GetMasterVolume() override { return Note("GetMasterVolume"), volume; }
	// Raises anything below 0.01 to 0.01, so a stored 0.001 reads back as 0.01 and shows that the
	// mixer's own value is returned.
	void SetMasterVolume(float v) override { Note("SetMasterVolume"), volume = v < 0.01f ? 0.01f : v; }
	MixerChannel Start(Sound *sound, MixerChannelState state) override {
		Note(std::string("Start ") + (sound ? sound->GetName().c_str() : "null") + " " +
		     std::to_string(state.priority));
		return sound && sound->IsReady() ? 7 : ChannelError;
	}
	MixerPlayState GetPlayState(MixerChannel channel) override {
		Note("GetPlayState " + std::to_string(channel));
		return channel == 7 ? MixerPlaying : MixerStateInvalidChannel;
	}
	vx::Matrix4 GetListener() override {
		Note("GetListener");
		std::unique_lock<std::mutex> held(gate_lock);
		gate_changed.wait(held, [&] { return !gate_closed; });
		return vx::Matrix4();
	}
	void Stop(MixerChannel channel) override { Note("Stop " + std::to_string(channel)); }
	void FreeSound(Sound *sound) override {
		Note(std::string("FreeSound ") + (sound ? sound->GetName().c_str() : "null"));
	}

	// Takes no lock, so it has to come before the GetListener call it is meant to hold is queued.
	void CloseGate() { gate_closed = true; }
	// Notifies under the lock: the woken worker may run the last calls and delete the mixer, with
	// its condition variable, as soon as this lets the lock go.
	void OpenGate() {
		std::lock_guard<std::mutex> held(gate_lock);
		gate_closed = false;
		gate_changed.notify_all();
	}

	std::atomic<int> misplaced{0};

private:
	void Note(const std::string &call) {
		// Without workers a call runs on the caller and there is no place to check. Otherwise the
		// affinity is read as the call runs, not as it was queued, so the call has to be on the
		// worker the mixer belongs to at that moment.
		vx::task_system *tasks = vx::GetTaskSystem();
		if (tasks && tasks->GetWorkerCount() && !vx::bound_calls::RunsBoundHere(*tasks, affinity.load()))
			++misplaced;
		record.Add(call);
	}

	MixerRecord &record;
	float volume = 1;
	std::mutex gate_lock;
	std::condition_variable gate_changed;
	bool gate_closed = false;
};

class MixerAsyncTest : public ::testing::Test {
protected:
	void SetUp() override {
		vx::SetAudioIO(&codecs);
		codecs.codecs.push_back(new vx::test::ScriptedCodec(counters, "scripted", "snd", "snd:"));
	}
	void TearDown() override {
		// Stops the ticks first: a tick uses the task system, which is taken down next.
		if (timer)
			timer->Stop();
		if (tasks) {
			tasks->DeleteWorkers();
			vx::SetTaskSystem(nullptr);
			tasks.reset();
		}
		if (timer) {
			vx::SetTimerThread(nullptr);
			timer.reset();
		}
		vx::SetAudioIO(nullptr);
		EXPECT_EQ(g_mixer.load(), nullptr);
	}
	void StartTasks(int workers) {
		tasks = std::make_unique<vx::task_system>();
		vx::SetTaskSystem(tasks.get());
		if (workers)
			tasks->CreateWorkers(workers);
	}
	void StartTimer() {
		timer = std::make_unique<vx::timer_thread>("Timer");
		ASSERT_TRUE(timer->Start(1));
		vx::SetTimerThread(timer.get());
	}
	// Waits until the mixer is gone and returns every call it recorded.
	std::vector<std::string> WaitForDeletion() {
		// With workers the last release just queues the closing and deletion, so the count is
		// polled. It has to be exactly 1: a test that makes a second mixer sets it back first.
		EXPECT_TRUE(Eventually([&] { return record.deleted.load() == 1; }));
		return record.Take();
	}

	vx::test::AudioCounters counters;
	vx::AudioIO codecs;
	std::unique_ptr<vx::timer_thread> timer;
	std::unique_ptr<vx::task_system> tasks;
	MixerRecord record;
};

TEST_F(MixerAsyncTest, TheFrontWritesItsAffinityIntoTheMixer) {
	FrontMixer *mixer = new FrontMixer(record);
	EXPECT_EQ(mixer->affinity.load(), 1);
	{
		// Each front holds a reference of its own and the mixer has no other, so the count is 1
		// after the first front, and the end of this scope closes and deletes the mixer. The
		// second front, given no affinity, writes the default 1 over the 3.
		MixerAsync front(mixer, 3);
		EXPECT_EQ(front.GetMixer(), mixer);
		EXPECT_EQ(mixer->affinity.load(), 3);
		EXPECT_EQ(mixer->get_refcount(), 1);
		MixerAsync defaulted(mixer);
		EXPECT_EQ(mixer->affinity.load(), 1);
	}
	EXPECT_THAT(WaitForDeletion(), ElementsAre("Close", "delete"));
}

// Without workers every call has run when the method returns.
TEST_F(MixerAsyncTest, WithoutWorkersEveryFutureIsReadyOnReturn) {
	for (const bool with_task_system : {false, true}) {
		SCOPED_TRACE(with_task_system);
		if (with_task_system)
			StartTasks(0);
		vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
		sMixerAsync front(new MixerAsync(mixer.get()));
		const vx::future<float> volume = front->GetMasterVolume();
		EXPECT_TRUE(volume.is_ready());
		front->SetMasterVolume(0.25f);
		EXPECT_EQ(front->GetMasterVolume().get(), 0.25f);
		sSound sound(new Sound("tone"));
		// The mixer's Start refuses a sound that is not ready, so the flag is raised by hand in
		// place of a loading task.
		sound->ready.exchange(1);
		const vx::future<MixerChannel> channel = front->Start(sound.get());
		ASSERT_TRUE(channel.is_ready());
		EXPECT_EQ(channel.get(), 7);
		EXPECT_TRUE(front->Open().get());
		front->Close().get();
		front.reset();
		mixer.reset();
		// Close appears twice: once for the front's call, once because the mixer closes itself
		// before it is deleted.
		EXPECT_THAT(WaitForDeletion(), ElementsAre("GetMasterVolume", "SetMasterVolume", "GetMasterVolume",
		                                           "Start tone 63", "Close", "Close", "delete"));
		// WaitForDeletion looks for exactly 1; without this the second round would count to 2 and
		// wait out the deadline.
		record.deleted = 0;
	}
}

// Every operation reaches the mixer with its arguments; results come back through the futures.
TEST_F(MixerAsyncTest, EveryOperationRunsOnTheMixersWorkerInCallOrder) {
	StartTasks(2);
	vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
	sMixerAsync front(new MixerAsync(mixer.get(), 1));
	sSound sound(new Sound("tone"));
	sound->ready.exchange(1);

	front->SetMasterVolume(0.5f);
	const vx::future<float> volume = front->GetMasterVolume();
	// The read queued between the two writes must still give 0.5, which shows that calls run in
	// the order they were made.
	front->SetMasterVolume(0.001f);
	const vx::future<float> clamped = front->GetMasterVolume();
	const vx::future<MixerChannel> channel = front->Start(sound.get(), MixerChannelState(12));
	const vx::future<MixerChannel> no_sound = front->Start(nullptr);
	const vx::future<MixerPlayState> playing = front->GetPlayState(7);
	const vx::future<MixerPlayState> invalid = front->GetPlayState(-1);
	const vx::future<MixerChannel> stream = front->Stream("missing.wav");
	const vx::future<MixerChannelState> state = front->GetChannelState(7);
	const vx::future<vx::time> position = front->GetChannelPosition(7);
	const vx::future<vx::Matrix4> listener = front->GetListener();
	front->Stop(7);
	front->FreeSound(sound.get());
	front->SetChannelState(7, MixerChannelState());
	front->SetChannelStreamDataTransform(7, vx::Matrix4());
	front->FlushChannelBuffers(7);
	front->Pause(7);
	front->Resume(7);
	front->StopAll();
	front->SeekStream(7, vx::time(1));
	front->SetStreamLoopPoint(7, vx::time(2));
	front->SetListener(vx::Matrix4());

	EXPECT_EQ(volume.get(), 0.5f);
	EXPECT_EQ(clamped.get(), 0.01f);
	EXPECT_EQ(channel.get(), 7);
	EXPECT_EQ(no_sound.get(), Mixer::ChannelError);
	EXPECT_EQ(playing.get(), MixerPlaying);
	EXPECT_EQ(invalid.get(), MixerStateInvalidChannel);
	EXPECT_EQ(stream.get(), Mixer::ChannelError);
	EXPECT_EQ(state.get().priority, Mixer::default_channel_state.priority);
	EXPECT_EQ(position.get(), vx::time());
	listener.get();
	// Close is queued behind the calls that return no future, so once it is done they have run as
	// well and the misplaced count is final.
	front->Close().get();
	EXPECT_EQ(mixer->misplaced.load(), 0);
	front.reset();
	mixer.reset();
	EXPECT_THAT(WaitForDeletion(),
	            ElementsAre("SetMasterVolume", "GetMasterVolume", "SetMasterVolume", "GetMasterVolume", "Start tone 12",
	                        "Start null 63", "GetPlayState 7", "GetPlayState -1", "GetListener", "Stop 7",
	                        "FreeSound tone", "Close", "Close", "delete"));
}

// The second front moves every later call, of both fronts, and the update timer to its worker.
TEST_F(MixerAsyncTest, ALaterFrontMovesEveryCallAndTheUpdatesToItsWorker) {
	StartTimer();
	StartTasks(3);
	vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
	sMixerAsync first(new MixerAsync(mixer.get(), 1));
	// Affinity belongs to the mixer, not to the front: this one overwrites 1 with 2, and calls
	// made through the first front follow. Both fronts exist before the first call, so no call is
	// queued under the old affinity.
	sMixerAsync second(new MixerAsync(mixer.get(), 2));
	EXPECT_EQ(mixer->affinity.load(), 2);
	EXPECT_TRUE(first->Open().get());
	first->SetMasterVolume(0.5f);
	EXPECT_EQ(second->GetMasterVolume().get(), 0.5f);
	EXPECT_TRUE(Eventually([&] { return record.updates.load() >= 3; }));
	first->Close().get();
	EXPECT_EQ(mixer->misplaced.load(), 0);
	EXPECT_EQ(record.misplaced_updates.load(), 0);
	first.reset();
	second.reset();
	mixer.reset();
	WaitForDeletion();
	EXPECT_TRUE(record.deleted_on_own_worker.load());
}

// A queued Start holds its sound: the caller's references may all be gone before it runs.
TEST_F(MixerAsyncTest, AQueuedCallHoldsItsSoundAndTheMixer) {
	StartTasks(2);
	vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
	sMixerAsync front(new MixerAsync(mixer.get(), 1));
	// The worker will stay inside GetListener, which keeps the calls made after it waiting in the
	// queue.
	mixer->CloseGate();
	const vx::future<vx::Matrix4> held = front->GetListener();
	// The test takes no counted reference of its own; the queued calls hold the sound, and the
	// weak pointer shows when it goes.
	Sound *sound = new Sound("tone");
	sound->ready.exchange(1);
	vx::weak_ptr<Sound> watch(sound);
	const vx::future<MixerChannel> channel = front->Start(sound);
	front->FreeSound(sound);
	EXPECT_NE(watch.lock(), nullptr);
	// Stays valid after the references below are dropped, because the queued calls hold the mixer
	// and cannot finish before the gate opens.
	FrontMixer *raw = mixer.get();
	// Released with calls still queued: they run, then the mixer closes on its worker.
	const vx::future<void> closed = front->Close();
	front.reset();
	mixer.reset();
	EXPECT_FALSE(closed.is_ready());
	raw->OpenGate();
	EXPECT_EQ(channel.get(), 7);
	closed.get();
	EXPECT_THAT(WaitForDeletion(),
	            ElementsAre("GetListener", "Start tone 63", "FreeSound tone", "Close", "Close", "delete"));
	EXPECT_TRUE(record.deleted_on_own_worker.load());
	// The Start and FreeSound calls that held the sound ran before the deletion waited for above.
	EXPECT_EQ(watch.lock(), nullptr);
}

// Fronts used from several threads at once: each thread's calls run in the order it made them.
TEST_F(MixerAsyncTest, CallsFromManyThreadsEachKeepTheirOrder) {
	StartTasks(2);
	vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
	sMixerAsync front(new MixerAsync(mixer.get(), 1));
	constexpr int threads = 4, calls_per_thread = 300;
	std::vector<std::thread> callers;
	for (int t = 0; t < threads; ++t)
		callers.emplace_back([&, t] {
			// The same affinity as the shared front; another value would move the mixer while
			// other threads are calling it.
			sMixerAsync own(new MixerAsync(mixer.get(), 1));
			// The channel carries thread and call number, 2017 being call 17 of thread 2; with 300
			// calls per thread the step of 1000 leaves no overlap.
			for (int i = 0; i < calls_per_thread; ++i)
				own->Stop(t * 1000 + i);
		});
	for (std::thread &caller : callers)
		caller.join();
	front->Close().get();
	EXPECT_EQ(mixer->misplaced.load(), 0);
	front.reset();
	mixer.reset();
	std::vector<int> next(threads, 0);
	for (const std::string &call : WaitForDeletion()) {
		if (call.rfind("Stop ", 0) != 0)
			continue;
		const int channel = std::stoi(call.substr(5));
		// Each thread's numbers must rise by one from 0, however the threads interleave, so a
		// lost, repeated or overtaken call shows up here.
		EXPECT_EQ(channel % 1000, next[channel / 1000]++) << call;
	}
	EXPECT_THAT(next, ElementsAre(calls_per_thread, calls_per_thread, calls_per_thread, calls_per_thread));
}

TEST_F(MixerAsyncTest, LoadSoundRunsAtOnceAndRefusesAnUnreadableFile) {
	StartTasks(2);
	vx::shared_ptr<FrontMixer> mixer(new FrontMixer(record));
	sMixerAsync front(new MixerAsync(mixer.get(), 1));
	mixer->CloseGate();
	const vx::future<vx::Matrix4> held = front->GetListener();
	EXPECT_EQ(front->LoadSound("file.unknown"), nullptr);
	const sSound sound = front->LoadSound("snd:tone");
	ASSERT_NE(sound, nullptr);
	EXPECT_STREQ(sound->GetName().c_str(), "snd:tone");
	// The worker is still held: the sound was made on this thread.
	EXPECT_THAT(record.Take(), Contains(StartsWith("LoadSoundData snd:tone")));
	// Needed before the wait below: the closing call is queued behind the held GetListener and
	// could not run.
	mixer->OpenGate();
	front.reset();
	mixer.reset();
	WaitForDeletion();
}

} // namespace
