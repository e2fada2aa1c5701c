// The front's calls run in batches, one task per batch: their order among themselves and among the
// rendering worker's other tasks, Sync overtaking a long batch, several producers, a call that
// waits on the worker, and shut-down in the middle of a batch.

#include "engine/renderer/renderer_async.h"

#include "engine/foundation/thread.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/worker_front.h"

#include "tests/engine/renderer/gl/async_front.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using vx::future;
using vx::promise;
using vx::shared_ptr;
using vx::gpu::RendererAsync;
using vx::test::AsyncFront;
using vx::test::rendering_worker;

enum ClearKind { Record = 0, Hold = 1, WaitForAllTasks = 2 };

// A clear's label: its number, and the thread that made it.
vx::Color Label(int number, int thread = 0, ClearKind kind = Record) {
	return vx::Color(float(number), float(thread), float(kind), 1);
}

// The inert renderer, recording the labels of its clears in the order they ran. A held clear
// waits for the gate, so that the calls queued meanwhile wait behind it in its batch.
class OrderRecordingRenderer : public vx::gpu::Renderer {
public:
	void Clear(const vx::Color &color, float, ClearFunction) override {
		if (color.b == float(Hold)) {
			entered.set_value();
			gate.get_future().wait();
		} else if (color.b == float(WaitForAllTasks)) {
			vx::GetTaskSystem()->WaitAllTasks();
		}
		order.push_back(int(color.g) * 100000 + int(color.r));
		threads.push_back(vx::CurrentThreadId());
	}
	// The rendering worker's only, like the threads the clears ran on.
	std::vector<int> order;
	std::vector<uint32_t> threads;
	promise<void> entered;
	promise<void> gate;
};

// Queues f on the rendering worker without waiting for it.
template <class F> future<void> QueueOnWorker(vx::task_system &tasks, int priority, F f) {
	return vx::test::QueueOnTaskWorker(tasks, rendering_worker, f, priority);
}

std::vector<int> Numbers(int first, int count, int thread = 0) {
	std::vector<int> numbers;
	for (int i = 0; i < count; ++i)
		numbers.push_back(thread * 100000 + first + i);
	return numbers;
}

class AsyncFrontBatches : public AsyncFront {
protected:
	void SetUp() override {
		AsyncFront::SetUp();
		recording = new OrderRecordingRenderer;
		front = new RendererAsync(recording, rendering_worker);
	}
	void TearDown() override {
		front.reset();
		AsyncFront::TearDown();
	}
	// Every call queued so far has run once this answers.
	std::vector<int> Order() {
		front->GetViewport().wait();
		std::vector<int> order;
		OnWorker([&] { order = recording->order; });
		return order;
	}

	OrderRecordingRenderer *recording = nullptr;
	shared_ptr<RendererAsync> front;
};

// Calls queued after another task of the worker run after it, and those queued before it run
// before it, whichever batch they fall in.
TEST_F(AsyncFrontBatches, CallsAndTheWorkersOtherTasksRunInTheOrderTheyWereQueued) {
	vx::test::HeldWorker held(tasks, rendering_worker);
	auto note = [this](int number) { return [r = recording, number] { r->order.push_back(number); }; };
	std::vector<future<void>> others;
	front->Clear(Label(1));
	others.push_back(QueueOnWorker(tasks, 0, note(-1)));
	front->Clear(Label(2));
	front->Clear(Label(3));
	others.push_back(QueueOnWorker(tasks, 0, note(-2)));
	others.push_back(QueueOnWorker(tasks, 0, note(-3)));
	front->Clear(Label(4));
	EXPECT_EQ(front->GetQueuedCallCount(), 7u) << "four calls and three other tasks";
	held.Release();
	EXPECT_EQ(Order(), (std::vector<int>{1, -1, 2, 3, -2, -3, 4}));
}

// Another subsystem's front bound to the rendering worker, whose calls note into the recording.
class NoteTarget : public vx::shared_object {
public:
	explicit NoteTarget(OrderRecordingRenderer *recording) : recording(recording) {}
	int GetTaskAffinity() const { return rendering_worker; }
	void EnterBoundWorker() {}
	vx::bound_calls::route &GetBoundRoute() { return route; }
	void Note(int number) {
		vx::worker_front<NoteTarget>::Post(self, [r = recording, number] { r->order.push_back(number); });
	}

	shared_ptr<NoteTarget> self; // cleared by the test
	OrderRecordingRenderer *recording;

private:
	vx::bound_calls::route route;
};

// The calls of two fronts bound to one worker share its queue: they run in the order they were
// made, in one batch.
TEST_F(AsyncFrontBatches, AnotherFrontOnTheRenderingWorkerKeepsOneOrderWithTheRenderersCalls) {
	vx::test::HeldWorker held(tasks, rendering_worker);
	NoteTarget *notes = new NoteTarget(recording);
	notes->self = notes;
	front->Clear(Label(1));
	notes->Note(-1);
	front->Clear(Label(2));
	notes->Note(-2);
	notes->Note(-3);
	front->Clear(Label(3));
	EXPECT_EQ(front->GetQueuedCallCount(), 6u) << "the calls of both fronts";
	EXPECT_EQ(vx::bound_calls::GetQueuedDrains(tasks, rendering_worker), 1u);
	held.Release();
	EXPECT_EQ(Order(), (std::vector<int>{1, -1, 2, -2, -3, 3}));
	notes->self.reset();
}

// Sync's empty call would overtake the waiting calls: the batch lets it run after at most one
// slice.
TEST_F(AsyncFrontBatches, SyncsPriorityOvertakesALongBatchAfterAtMostOneSlice) {
	front->Clear(Label(0, 0, Hold));
	recording->entered.get_future().wait();
	for (int i = 1; i <= 1000; ++i)
		front->Clear(Label(i));
	std::atomic<size_t> seen{0};
	const future<void> probe =
	    QueueOnWorker(tasks, RendererAsync::sync_priority, [&seen, r = recording] { seen = r->order.size(); });
	recording->gate.set_value();
	probe.wait();
	EXPECT_GE(seen.load(), 1u);
	EXPECT_LE(seen.load(), size_t(vx::bound_calls::slice)) << "the probe waited for the backlog";
	EXPECT_EQ(Order(), Numbers(0, 1001));
}

TEST_F(AsyncFrontBatches, TwoThreadsAppendingWhileTheDrainRunsKeepEachThreadsOrder) {
	front->Clear(Label(0, 0, Hold));
	recording->entered.get_future().wait();
	constexpr int per_thread = 2000;
	auto produce = [this](int thread) {
		for (int i = 0; i < per_thread; ++i) {
			front->Clear(Label(i, thread));
			if (i % 500 == 0)
				front->ShowFrame();
		}
	};
	std::thread first(produce, 1);
	std::thread second(produce, 2);
	recording->gate.set_value();
	first.join();
	second.join();
	std::vector<int> of[3];
	for (int label : Order())
		of[label / 100000].push_back(label);
	EXPECT_EQ(of[0], Numbers(0, 1));
	EXPECT_EQ(of[1], Numbers(0, per_thread, 1));
	EXPECT_EQ(of[2], Numbers(0, per_thread, 2));
	EXPECT_EQ(front->GetQueuedCallCount(), 0u);
}

// A producer that never stops still lets the worker's other tasks run: the calls it queues after
// such a task wait behind it.
TEST_F(AsyncFrontBatches, AProducerThatNeverStopsLeavesTheWorkersOtherTasksATurn) {
	front->Clear(Label(0, 0, Hold));
	recording->entered.get_future().wait();
	for (int i = 1; i <= 100; ++i)
		front->Clear(Label(i));
	std::atomic<bool> other_ran{false};
	std::atomic<size_t> seen{0};
	const future<void> other = QueueOnWorker(tasks, 0, [&, r = recording] {
		seen = r->order.size();
		other_ran = true;
	});
	std::atomic<int> made{0};
	std::thread producer([&] {
		for (int i = 101; !other_ran && i < 2000000; ++i, ++made)
			front->Clear(Label(i));
	});
	recording->gate.set_value();
	other.wait();
	producer.join();
	EXPECT_EQ(seen.load(), 101u) << "it ran right after the calls queued before it";
	EXPECT_LT(made.load(), 2000000 - 101);
	EXPECT_EQ(Order(), Numbers(0, 101 + made.load()));
}

// A call that waits for all tasks runs the worker's next tasks, among them the drain of the next
// batch, which leaves that batch to the drain already running.
TEST_F(AsyncFrontBatches, ACallThatWaitsOnTheWorkerKeepsTheNextBatchInOrder) {
	vx::test::HeldWorker held(tasks, rendering_worker);
	front->Clear(Label(1, 0, WaitForAllTasks));
	const future<void> other = QueueOnWorker(tasks, 0, [r = recording] { r->order.push_back(-1); });
	for (int i = 2; i <= 40; ++i)
		front->Clear(Label(i));
	held.Release();
	other.wait();
	std::vector<int> expected{-1, 1};
	const std::vector<int> rest = Numbers(2, 39);
	expected.insert(expected.end(), rest.begin(), rest.end());
	EXPECT_EQ(Order(), expected);
}

// A renderer moved to another worker before it opens runs its calls there, those queued before the
// move too, even when the new worker's queue stamp reads what the last batch's worker read.
TEST_F(AsyncFrontBatches, ARendererMovedToAnotherWorkerRunsItsCallsThere) {
	shared_ptr<RendererAsync> first(new RendererAsync(recording, 0));
	vx::test::HeldWorker held(tasks, 0);
	uint32_t stamp_0 = 0, stamp_1 = 0;
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(tasks, 0, stamp_0));
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(tasks, 1, stamp_1));
	// Worker 1's stamp is made to read what worker 0's will once the first batch's drain is queued.
	ASSERT_LE(stamp_1, stamp_0 + 1);
	while (stamp_1 != stamp_0 + 1) {
		QueueOnWorker(tasks, 0, [] {}).wait();
		ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(tasks, 1, stamp_1));
	}
	first->Clear(Label(1));
	first->Clear(Label(2));
	shared_ptr<RendererAsync> second(new RendererAsync(recording, rendering_worker));
	ASSERT_EQ(recording->GetWorkerAffinity(), rendering_worker);
	second->Clear(Label(3));
	const future<vx::fRect> viewport = second->GetViewport();
	uint32_t worker_1 = 0;
	OnWorker([&] { worker_1 = vx::CurrentThreadId(); });
	held.Release();
	viewport.wait();
	vx::test::RunOnTaskWorker(tasks, 0, [] {});
	EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
	OnWorker([&] {
		ASSERT_EQ(recording->threads.size(), 3u);
		for (uint32_t thread : recording->threads)
			EXPECT_EQ(thread, worker_1);
	});
}

// Workers deleted while a batch runs: its drain finishes it, and every call runs once, in order.
TEST_F(AsyncFrontBatches, ShutDownInTheMiddleOfABatchRunsEveryCallOnceInOrder) {
	front->Clear(Label(0, 0, Hold));
	recording->entered.get_future().wait();
	std::vector<future<vx::fRect>> viewports;
	for (int i = 1; i <= 500; ++i) {
		front->Clear(Label(i));
		front->SetViewport(vx::fRect(0, 0, float(i), 1));
		viewports.push_back(front->GetViewport());
	}
	std::thread stopping([this] { tasks.DeleteWorkers(); });
	recording->gate.set_value();
	stopping.join();
	for (int i = 0; i < 500; ++i) {
		ASSERT_TRUE(viewports[i].is_ready());
		EXPECT_EQ(viewports[i].get().ex, float(i + 1));
	}
	// Without workers the calls run at once on this thread.
	front->Clear(Label(501));
	EXPECT_EQ(recording->order, Numbers(0, 502));
	EXPECT_EQ(front->GetQueuedCallCount(), 0u);
}

} // namespace
