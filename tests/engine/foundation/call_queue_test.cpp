/*
 * Checks a queue that takes ownership of heap-allocated calls and runs them later, in order, when
 * execute_lock is called. Queueing returns a future that becomes ready once its call has run. The
 * tests record effects in a journal or an atomic counter and cover calls that queue or run further
 * calls, several producer threads, and the main-thread queue, which a worker can fill but not run.
 */
#include "engine/foundation/call_queue.h"
#include "engine/foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

class journal {
public:
	std::vector<int> order;
	vx::call_queue_mt *queue = nullptr;

	void note(int value) { order.push_back(value); }
	void note_and_queue(int value) {
		order.push_back(value);
		// The new call goes behind those already waiting, so its value shows up after theirs.
		queue->queue(new vx::member_call1<void, journal, int>(this, &journal::note, value * 10));
	}
	void nested_execute(int value) {
		order.push_back(value);
		queue->execute_lock();
	}
};

TEST(CallQueue, RunsCallsInOrderIncludingCallsQueuedWhileRunning) {
	vx::call_queue_mt queue;
	queue.execute_lock(); // empty: nothing happens
	journal j;
	j.queue = &queue;
	queue.queue(new vx::member_call1<void, journal, int>(&j, &journal::note, 1));
	queue.queue(new vx::member_call1<void, journal, int>(&j, &journal::note_and_queue, 2));
	queue.queue(new vx::member_call1<void, journal, int>(&j, &journal::nested_execute, 3));
	queue.queue(new vx::member_call1<void, journal, int>(&j, &journal::note, 4));
	EXPECT_TRUE(j.order.empty());
	queue.execute_lock();
	// Call 2 queues note(20) behind 4, and the same execute_lock still reaches it. The nested
	// execute_lock in call 3 must neither deadlock nor run a call twice.
	EXPECT_EQ(j.order, (std::vector<int>{1, 2, 3, 4, 20}));
	queue.execute_lock();
	EXPECT_EQ(j.order.size(), 5u);
}

int twice(int v) { return v * 2; }

TEST(CallQueue, FutureBecomesReadyWhenTheCallRunsAndDroppingItCancelsNothing) {
	vx::call_queue_mt queue;
	vx::future<int> kept = queue.queue(new vx::static_call1<int, int>(&twice, 4));
	journal j;
	(void)queue.queue(new vx::member_call1<void, journal, int>(&j, &journal::note, 9));
	EXPECT_FALSE(kept.is_ready());
	queue.execute_lock();
	EXPECT_TRUE(kept.is_ready());
	EXPECT_EQ(kept.get(), 8);
	EXPECT_EQ(j.order, std::vector<int>{9});
}

class queueing_thread : public vx::thread {
public:
	vx::call_queue_mt *queue = nullptr;
	std::atomic<int> *counter = nullptr;
	int calls = 0;
	bool process_main = false;
	// Run reads members of this class, so the thread has to end before they are destroyed.
	~queueing_thread() override { Join(); }

protected:
	static void bump(std::atomic<int> *c) { c->fetch_add(1); }
	void Run() override {
		for (int i = 0; i < calls; ++i)
			queue->queue(new vx::static_call1<void, std::atomic<int> *>(&bump, counter));
		if (process_main)
			vx::ProcessMainThreadCallQueue();
	}
};

TEST(CallQueue, CallsQueuedFromManyThreadsRunExactlyOnce) {
	vx::call_queue_mt queue;
	std::atomic<int> counter{0};
	// Declared after the queue and the counter, so the threads are destroyed, and thereby joined,
	// before what they point to.
	queueing_thread threads[4];
	for (auto &t : threads) {
		t.queue = &queue;
		t.counter = &counter;
		t.calls = 500;
		ASSERT_TRUE(t.Start());
	}
	// Drains while the producers are still adding; how much is caught here depends on timing.
	for (int i = 0; i < 50; ++i)
		queue.execute_lock();
	for (auto &t : threads)
		t.Join();
	// No producer is left, so this run takes the remainder and the total is 4 * 500 = 2000.
	queue.execute_lock();
	EXPECT_EQ(counter.load(), 2000);
}

TEST(CallQueue, MainThreadQueueRunsOnlyOnTheMainThread) {
	vx::InitMainThreadCallQueue();
	vx::call_queue_mt *main_queue = vx::GetMainThreadCallQueue();
	std::atomic<int> counter{0};
	queueing_thread worker;
	worker.queue = main_queue;
	worker.counter = &counter;
	worker.calls = 3;
	worker.process_main = true;
	ASSERT_TRUE(worker.Start());
	worker.Join();
	// The worker did process the queue, yet from the wrong thread, so its three calls still wait.
	EXPECT_EQ(counter.load(), 0);
	vx::ProcessMainThreadCallQueue();
	EXPECT_EQ(counter.load(), 3);
}

// A call of the main-thread queue that waits on a later call of the same queue: the wait runs
// the queue, which goes on with the calls behind the waiting one.
vx::future<int> awaited;
int answer = 0;
void wait_for_awaited(int offset) { answer = awaited.get() + offset; }

TEST(CallQueue, MainThreadCallWaitingOnALaterCallSeesItRun) {
	vx::InitMainThreadCallQueue();
	vx::call_queue_mt *main_queue = vx::GetMainThreadCallQueue();
	// Nothing runs before ProcessMainThreadCallQueue, so awaited may be assigned after the call
	// that reads it is queued.
	vx::future<void> first = main_queue->queue(new vx::static_call1<void, int>(&wait_for_awaited, 0));
	awaited = main_queue->queue(new vx::static_call1<int, int>(&twice, 21));
	vx::ProcessMainThreadCallQueue();
	EXPECT_TRUE(first.is_ready());
	EXPECT_EQ(answer, 42);
	awaited = vx::future<int>();
}

} // namespace
