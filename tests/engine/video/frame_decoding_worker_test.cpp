// The frame-decoding worker: one thread, requests answered in queue order, references held until
// the answer, frames ready only once their last request is answered, and stops that answer what
// is left. Most cases run on a worker of their own; the process-wide one is used through
// VideoData::GetFrameAsync.

#include "engine/foundation/thread.h"
#include "engine/video/frame_decoding_worker.h"
#include "engine/video/video_data.h"
#include "engine/video/video_frame.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/video/scripted_video_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::future;
using vx::GetFrameAsyncWorkerThread;
using vx::shared_ptr;
using vx::VideoFrame;
using vx::test::Gate;
using vx::test::Journal;
using vx::test::JournalEntry;
using vx::test::ScriptedVideoData;
using Worker = GetFrameAsyncWorkerThread;

// Reads the call number that ScriptedVideoData::GetFrame wrote. It writes two ints into plane 0,
// its id at byte 0 and then the count of its pictures, so the number lies at byte 4.
int32_t PictureNumber(VideoFrame &frame) { return frame.GetPlaneData(VideoFrame::Y)->ReadIntAt(4); }

TEST(FrameDecodingWorker, RequestsOfSeveralVideoDataAreAnsweredInQueueOrderOnOneThread) {
	Worker worker;
	EXPECT_EQ(worker.GetState(), Worker::Stopped) << "nothing starts before the first request";
	Journal journal;
	// Both data write into the same journal, so its entries give one order across the two.
	shared_ptr<ScriptedVideoData> a(new ScriptedVideoData(1, journal)), b(new ScriptedVideoData(2, journal));
	std::vector<shared_ptr<VideoFrame>> frames;
	std::vector<future<bool>> answers;
	for (int i = 0; i < 40; ++i) {
		frames.push_back(new VideoFrame);
		// Indices 0, 3, 6 and so on up to 39 go to b and the others to a: 14 requests and 26. The
		// mix would expose a worker that serves one data's requests before the other's.
		answers.push_back(worker.Queue(i % 3 ? a.get() : b.get(), frames.back()));
	}
	for (int i = 0; i < 40; ++i) {
		EXPECT_TRUE(answers[i].get()) << i;
		EXPECT_TRUE(frames[i]->IsReady()) << i;
	}
	// GetFrame adds its entry before it returns, and every answer has been collected above, so the
	// journal is complete here.
	const std::vector<JournalEntry> entries = journal.Entries();
	ASSERT_EQ(entries.size(), 40u);
	for (int i = 0; i < 40; ++i) {
		// Comparing addresses works because the vector still holds every frame: none can be freed
		// and its address reused.
		EXPECT_EQ(entries[i].frame, frames[i].get()) << "answered in queue order";
		EXPECT_EQ(entries[i].data, i % 3 ? 1 : 2);
		EXPECT_EQ(entries[i].thread, entries[0].thread) << "one worker thread";
	}
	EXPECT_NE(entries[0].thread, vx::CurrentThreadId());
	EXPECT_EQ(worker.GetState(), Worker::Running);
	EXPECT_EQ(a->Pictures() + b->Pictures(), 40);
}

TEST(FrameDecodingWorker, AFrameWithSeveralPendingRequestsIsReadyOnlyOnceTheLastIsAnswered) {
	Worker worker;
	Journal journal;
	Gate gate;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal, &gate));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	EXPECT_FALSE(frame->IsReady()) << "a new frame";
	future<bool> first = worker.Queue(data, frame);
	// From here the worker is inside GetFrame for the first request, held at the gate, so the
	// count of 3 below includes a request that is being decoded.
	gate.WaitForArrivals(1);
	// The queue's lock is not held while a picture is made: more requests queue meanwhile.
	future<bool> second = worker.Queue(data, frame);
	future<bool> third = worker.Queue(data, frame);
	EXPECT_EQ(frame->GetPendingRequestCount(), 3u);
	// Each pass lets exactly one GetFrame out, so the answers come one at a time. The frame is not
	// ready at the top of each round, even after the first and second pictures were finished,
	// because a later request is still pending.
	for (future<bool> *answer : {&first, &second, &third}) {
		EXPECT_FALSE(frame->IsReady());
		gate.LetOneThrough();
		EXPECT_TRUE(answer->get());
	}
	// Read straight after the last answer, with no wait: the worker has to end the request on the
	// frame before it gives the answer.
	EXPECT_TRUE(frame->IsReady());
	EXPECT_EQ(frame->GetPendingRequestCount(), 0u);
	// All three pictures went into the same frame, and each GetFrame resets the plane before
	// writing, so only the last number, 3, remains.
	EXPECT_EQ(PictureNumber(*frame), 3);
}

TEST(FrameDecodingWorker, ARequestForAClosedVideoDataIsAnsweredFalseAndLeavesTheFrameReady) {
	Worker worker;
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	// Close only clears the flag that GetFrame reads. The call still reaches the journal and still
	// begins and ends a picture, but returns false.
	data->Close();
	shared_ptr<VideoFrame> frame(new VideoFrame);
	EXPECT_FALSE(worker.Queue(data, frame).get());
	EXPECT_TRUE(frame->IsReady());
	EXPECT_EQ(journal.Size(), 1u) << "GetFrame ran and found nothing to give";
}

TEST(FrameDecodingWorker, ANullFrameOrDataIsAnsweredFalseAtOnceWithoutStartingTheThread) {
	Worker worker;
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	// Both requests are queued while the list is built, before the first check. is_ready is tested
	// before get because get would wait and so hide a late answer.
	for (future<bool> answer : {worker.Queue(data, nullptr), worker.Queue(nullptr, frame)}) {
		EXPECT_TRUE(answer.is_ready());
		EXPECT_FALSE(answer.get());
	}
	EXPECT_EQ(worker.GetState(), Worker::Stopped);
	EXPECT_EQ(journal.Size(), 0u);
}

TEST(FrameDecodingWorker, TheRequestKeepsTheVideoDataAndTheFrameAliveUntilItIsAnswered) {
	Worker worker;
	Journal journal;
	Gate gate;
	auto *data = new ScriptedVideoData(1, journal, &gate);
	auto *frame = new VideoFrame;
	// The weak pointers let the test see whether the objects live without keeping them alive
	// itself.
	vx::weak_ptr<ScriptedVideoData> watch_data(data);
	vx::weak_ptr<VideoFrame> watch_frame(frame);
	future<bool> answer;
	{
		shared_ptr<ScriptedVideoData> held_data(data);
		shared_ptr<VideoFrame> held_frame(frame);
		// The two strong references of this block cover the call. When the block ends, the
		// request's own references are the only ones left.
		answer = worker.Queue(data, frame);
	}
	// The worker is now held in the middle of GetFrame, so the checks below look at a request that
	// has been taken from the queue but not answered.
	gate.WaitForArrivals(1);
	EXPECT_TRUE(watch_data.lock());
	EXPECT_TRUE(watch_frame.lock());
	gate.Open();
	EXPECT_TRUE(answer.get());
	// The worker drops its references right after answering.
	while (watch_data.lock() || watch_frame.lock())
		vx::YieldThread();
}

TEST(FrameDecodingWorker, ADirectGetFrameTakesTurnsWithARequestBeingDecoded) {
	Worker worker;
	Journal journal;
	Gate gate;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal, &gate));
	shared_ptr<VideoFrame> queued(new VideoFrame), direct(new VideoFrame);
	future<bool> answer = worker.Queue(data, queued);
	// The worker must own the video data's lock before the other thread starts. Otherwise the
	// direct call could go first and the picture numbers below would swap.
	gate.WaitForArrivals(1);
	// GetFrame waits for the lock, so it runs on a thread of its own: called here, it would block
	// the test before the gate is opened.
	std::thread caller([&] { EXPECT_TRUE(data->GetFrame(direct)); });
	// The direct call waits for the video data's lock, so it cannot reach the gate yet.
	for (int i = 0; i < 20; ++i) {
		vx::ThreadSleep(1);
		// Arrivals are counted on entry to the gate. A second one would mean that two GetFrame
		// calls were inside the same video data at once.
		EXPECT_EQ(gate.Arrivals(), 1);
	}
	// Opens the gate for good, since the direct call has to pass it too once it gets the lock.
	gate.Open();
	EXPECT_TRUE(answer.get());
	caller.join();
	EXPECT_TRUE(direct->IsReady());
	// The numbers give the order in which the lock was held: the queued picture was the first, the
	// direct one the second.
	EXPECT_EQ(PictureNumber(*queued), 1);
	EXPECT_EQ(PictureNumber(*direct), 2);
}

TEST(FrameDecodingWorker, FirstRequestsFromManyThreadsAtOnceStartOneThread) {
	Worker worker;
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	constexpr int kThreads = 8, kEach = 50;
	// A start line: each thread counts itself off once its frames are made, then spins until the
	// count is 0, so that the first Queue calls fall as close together as possible.
	std::atomic<int> waiting{kThreads};
	std::vector<std::thread> threads;
	// Sized before the threads start. Each thread then touches only its own element, so the outer
	// vector needs no lock, and the test reads it only after the joins.
	std::vector<std::vector<shared_ptr<VideoFrame>>> frames(kThreads);
	for (int t = 0; t < kThreads; ++t)
		threads.emplace_back([&, t] {
			std::vector<future<bool>> answers;
			for (int i = 0; i < kEach; ++i)
				frames[t].push_back(new VideoFrame);
			waiting.fetch_sub(1);
			while (waiting.load() > 0)
				vx::YieldThread();
			for (int i = 0; i < kEach; ++i)
				answers.push_back(worker.Queue(data, frames[t][i]));
			for (future<bool> &answer : answers)
				EXPECT_TRUE(answer.get());
		});
	for (std::thread &thread : threads)
		thread.join();
	const std::vector<JournalEntry> entries = journal.Entries();
	ASSERT_EQ(entries.size(), size_t(kThreads * kEach));
	for (const JournalEntry &entry : entries)
		EXPECT_EQ(entry.thread, entries[0].thread);
	// Each caller's requests are answered in the order that caller queued them.
	for (int t = 0; t < kThreads; ++t) {
		// Walks the journal looking for this caller's next frame and skips the entries of other
		// callers. The index reaches 50 only if all of the caller's frames occur in the order they
		// were queued.
		size_t next = 0;
		for (const JournalEntry &entry : entries)
			if (next < frames[t].size() && entry.frame == frames[t][next].get())
				++next;
		EXPECT_EQ(next, size_t(kEach)) << "caller " << t;
	}
}

TEST(FrameDecodingWorker, StopFinishesThePictureBeingMadeAndAnswersTheRestFalse) {
	Worker worker;
	Journal journal;
	Gate gate;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal, &gate));
	std::vector<shared_ptr<VideoFrame>> frames;
	std::vector<future<bool>> answers;
	for (int i = 0; i < 5; ++i) {
		frames.push_back(new VideoFrame);
		answers.push_back(worker.Queue(data, frames.back()));
	}
	// The first request must be inside GetFrame before the stop, or it too would be answered
	// false.
	gate.WaitForArrivals(1);
	// Stop blocks until the held picture is finished, and only this test can open the gate, so the
	// stop needs a thread of its own.
	std::thread stopper([&] { worker.Stop(); });
	// The gate may open only once the stop is visible. Opened earlier, it could let the worker
	// decode the second request too.
	while (worker.GetState() != Worker::StopRequested)
		vx::YieldThread();
	EXPECT_FALSE(answers[0].is_ready()) << "the stop waits for the picture being made";
	gate.Open();
	stopper.join();
	EXPECT_TRUE(answers[0].get());
	for (int i = 1; i < 5; ++i) {
		EXPECT_FALSE(answers[i].get()) << i;
		// Frames that never got a picture still become ready, so code waiting on IsReady is not
		// left hanging by a stop.
		EXPECT_TRUE(frames[i]->IsReady()) << i;
	}
	EXPECT_EQ(journal.Size(), 1u) << "nothing decoded after the stop";

	// Stopped for good: later requests are answered at once, and stopping again is harmless.
	shared_ptr<VideoFrame> late(new VideoFrame);
	future<bool> answer = worker.Queue(data, late);
	EXPECT_TRUE(answer.is_ready());
	EXPECT_FALSE(answer.get());
	EXPECT_TRUE(late->IsReady());
	worker.Stop();
	EXPECT_EQ(worker.GetState(), Worker::StopRequested);
	EXPECT_EQ(journal.Size(), 1u);
}

TEST(FrameDecodingWorker, AWorkerStoppedBeforeItsFirstRequestNeverStarts) {
	Worker worker;
	// No thread exists yet, so there is nothing to wait for. The stop still has to be remembered,
	// or the request below would start the thread.
	worker.Stop();
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	EXPECT_FALSE(worker.Queue(data, frame).get());
	EXPECT_TRUE(frame->IsReady());
	EXPECT_EQ(journal.Size(), 0u);
	EXPECT_FALSE(worker.IsAttached());
}

TEST(FrameDecodingWorker, StopsFromSeveralThreadsAtOnceEndTheWorkerOnce) {
	Worker worker;
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	// Waiting for an answer proves that the thread has started, so the stops below have a real
	// thread to end.
	EXPECT_TRUE(worker.Queue(data, frame).get());
	std::vector<std::thread> stoppers;
	// The four calls compete to end one thread, which may be joined only once: joining a thread
	// twice is undefined.
	for (int i = 0; i < 4; ++i)
		stoppers.emplace_back([&] { worker.Stop(); });
	for (std::thread &stopper : stoppers)
		stopper.join();
	EXPECT_EQ(worker.GetState(), Worker::StopRequested);
	EXPECT_FALSE(worker.IsAttached());
}

// A GetFrame that stops its own worker: the stop cannot wait for the thread it runs on, so the
// thread ends after this request and a later stop joins it.
class StopsItsWorker : public vx::test::StubVideoData {
public:
	// With no gate, GetFrame goes straight on to the stop. With one, the test can bring in another
	// stop first.
	explicit StopsItsWorker(Worker &worker, Gate *gate = nullptr) : worker(worker), gate(gate) {}
	bool GetFrame(VideoFrame *frame) override {
		frame->BeginPicture();
		if (gate)
			gate->Pass();
		// Runs on the worker's own thread, where joining would wait for itself. Once it returns
		// the picture is finished as usual, so this request is still answered true.
		worker.Stop();
		frame->EndPicture();
		return true;
	}

private:
	Worker &worker;
	Gate *gate;
};

TEST(FrameDecodingWorker, AGetFrameThatStopsItsOwnWorkerEndsItWithoutWaitingForItself) {
	Worker worker;
	shared_ptr<StopsItsWorker> data(new StopsItsWorker(worker));
	shared_ptr<VideoFrame> first(new VideoFrame), second(new VideoFrame);
	future<bool> stopping = worker.Queue(data, first);
	// May be queued before or after the first GetFrame stops the worker. Either way it is answered
	// false: as a leftover of the queue, or at once.
	future<bool> behind = worker.Queue(data, second);
	EXPECT_TRUE(stopping.get());
	EXPECT_FALSE(behind.get());
	EXPECT_EQ(worker.GetState(), Worker::StopRequested);
	// Called from outside the worker's thread, so this stop can wait for it, after which the
	// worker is no longer attached.
	worker.Stop();
	EXPECT_FALSE(worker.IsAttached());
}

TEST(FrameDecodingWorker, AGetFrameThatStopsItsWorkerWhileAnotherStopWaitsForItDoesNotHang) {
	Worker worker;
	Gate gate;
	shared_ptr<StopsItsWorker> data(new StopsItsWorker(worker, &gate));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	future<bool> answer = worker.Queue(data, frame);
	gate.WaitForArrivals(1);
	// This stop waits for the worker's thread while GetFrame is held at the gate. When the gate
	// opens, GetFrame calls Stop as well; if that call waited for this one, neither would ever
	// return.
	std::thread stopper([&] { worker.Stop(); });
	while (worker.GetState() != Worker::StopRequested)
		vx::YieldThread();
	gate.Open();
	stopper.join();
	EXPECT_TRUE(answer.get());
	EXPECT_FALSE(worker.IsAttached());
}

// A thread that cannot be created: the default stack is made larger than any address space, so
// pthread_create fails, then restored.
class ThreadsCannotStart {
public:
	// The default attributes belong to the whole process, so they are saved first and every thread
	// created without attributes of its own is affected while this object lives.
	ThreadsCannotStart() {
		pthread_getattr_default_np(&saved);
		pthread_attr_t huge;
		pthread_attr_init(&huge);
		pthread_attr_setstacksize(&huge, size_t(1) << 46);
		// Records whether the library took the setting. If it did not, threads would still start
		// and the test would prove nothing, so the test asserts this flag.
		applied = pthread_setattr_default_np(&huge) == 0;
		pthread_attr_destroy(&huge);
	}
	~ThreadsCannotStart() {
		pthread_setattr_default_np(&saved);
		pthread_attr_destroy(&saved);
	}
	bool applied = false;

private:
	pthread_attr_t saved;
};

TEST(FrameDecodingWorker, AThreadThatCannotBeCreatedAnswersFalseWithOneErrorLine) {
	// Declared before the worker, so it is destroyed after it and also covers what the worker logs
	// while it ends.
	vx::test::RecordedLog log;
	Worker worker;
	Journal journal;
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	std::vector<shared_ptr<VideoFrame>> frames;
	std::vector<future<bool>> answers;
	{
		// Lives only for this block, so the default stack size is back before the answers are
		// checked.
		ThreadsCannotStart refused;
		ASSERT_TRUE(refused.applied);
		for (int i = 0; i < 3; ++i) {
			frames.push_back(new VideoFrame);
			answers.push_back(worker.Queue(data, frames.back()));
		}
	}
	for (int i = 0; i < 3; ++i) {
		EXPECT_TRUE(answers[i].is_ready()) << i;
		EXPECT_FALSE(answers[i].get()) << i;
		EXPECT_TRUE(frames[i]->IsReady()) << i;
	}
	EXPECT_EQ(worker.GetState(), Worker::StopRequested);
	EXPECT_EQ(journal.Size(), 0u);
	// Compares the whole log: three requests were refused, yet the failure is reported once, by
	// the first.
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|The frame-decoding thread cannot be created: video frames "
	                                               "requested asynchronously are answered false"});
	// Never retried, and the stop does not wait for a thread that never ran.
	worker.Stop();
	EXPECT_FALSE(worker.IsAttached());
}

TEST(FrameDecodingWorker, VideoDataQueueOnTheProcessWideWorker) {
	Journal journal;
	// This worker is shared by every test in the process and a stop is for good, so a test here
	// must not stop it.
	shared_ptr<ScriptedVideoData> data(new ScriptedVideoData(1, journal));
	shared_ptr<VideoFrame> frame(new VideoFrame);
	future<bool> answer = data->GetFrameAsync(frame);
	EXPECT_TRUE(answer.get());
	EXPECT_TRUE(frame->IsReady());
	EXPECT_FALSE(data->GetFrameAsync(nullptr).get());
	EXPECT_NE(vx::GetFrameDecodingWorker().GetState(), Worker::Stopped);
	// Still one entry: the null frame was answered without a call to GetFrame.
	ASSERT_EQ(journal.Size(), 1u);
	EXPECT_NE(journal.Entries()[0].thread, vx::CurrentThreadId());
}

} // namespace
