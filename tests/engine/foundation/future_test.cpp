/*
 * Checks futures and the promises that complete them, within one thread and across threads. A
 * promise and its futures share one state: set_value marks it ready, and get or wait_for on any
 * copy sees that. On the main thread a wait also runs the main-thread call queue, so it can wait
 * for work that only it would execute.
 */
#include "engine/foundation/call_queue.h"
#include "engine/foundation/future.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/thread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class function_thread : public vx::thread {
public:
	explicit function_thread(std::function<void()> body) : body(std::move(body)) {}
	// Joins here because Run uses body, which is destroyed right after this destructor.
	~function_thread() override { Join(); }

protected:
	void Run() override { body(); }

private:
	std::function<void()> body;
};

TEST(Future, WithoutStateIsNeitherValidNorReady) {
	// A null state differs from a default-constructed future, which has a state that is not ready
	// yet.
	vx::future<int> empty(nullptr);
	EXPECT_FALSE(empty.valid());
	EXPECT_FALSE(empty.is_ready());
	vx::future<int> fresh;
	EXPECT_TRUE(fresh.valid());
	EXPECT_FALSE(fresh.is_ready());
}

TEST(Future, ZeroStepsOnlySamplesTheFlag) {
	vx::promise<int> producer;
	vx::future<int> result = producer.get_future();
	EXPECT_EQ(result.wait_for(0), vx::future_timeout);
	EXPECT_EQ(result.wait_for(2), vx::future_timeout);
	producer.set_value(42);
	EXPECT_EQ(result.wait_for(0), vx::future_ready);
	EXPECT_EQ(result.get(), 42);
	EXPECT_TRUE(result.is_ready());
}

TEST(Future, CopiesShareTheState) {
	vx::promise<void> producer;
	vx::future<void> a = producer.get_future();
	vx::future<void> b = a;
	producer.set_value();
	EXPECT_TRUE(a.is_ready());
	EXPECT_TRUE(b.is_ready());
	b.get();
}

TEST(Future, WaitReturnsWhenAnotherThreadCompletes) {
	for (int round = 0; round < 20; ++round) {
		vx::promise<int> producer;
		vx::future<int> result = producer.get_future();
		// The promise is captured by copy and still completes the same state. Sleeping 0, 1 or 2
		// varies whether the value arrives before or during the wait.
		function_thread completer([producer, round] {
			vx::ThreadSleep(round % 3);
			producer.set_value(round);
		});
		ASSERT_TRUE(completer.Start());
		EXPECT_EQ(result.get(), round);
		// The promise is gone at once, yet the wait times out instead of failing.
		vx::future<int> other = vx::promise<int>().get_future();
		EXPECT_EQ(other.wait_for(3), vx::future_timeout);
	}
}

TEST(Future, NegativeStepsWaitWithoutLimit) {
	vx::promise<int> producer;
	vx::future<int> result = producer.get_future();
	function_thread completer([producer] {
		vx::ThreadSleep(20);
		producer.set_value(7);
	});
	ASSERT_TRUE(completer.Start());
	EXPECT_EQ(result.wait_for(-1), vx::future_ready);
	EXPECT_EQ(result.get(), 7);
}

int add(int a, int b) { return a + b; }

// The producer sits in the main-thread queue: the main thread's wait runs the queue between sleeps.
TEST(Future, MainThreadWaitRunsTheMainThreadQueue) {
	vx::InitMainThreadCallQueue();
	vx::call_queue_mt *queue = vx::GetMainThreadCallQueue();
	ASSERT_NE(queue, nullptr);
	vx::future<int> sum = queue->queue(new vx::static_call2<int, int, int>(&add, 2, 3));
	// No other thread runs this queue, so a wait that only slept would never end.
	EXPECT_EQ(sum.get(), 5);

	// Queued from another thread while the main thread already waits.
	vx::future<int> late(nullptr);
	vx::promise<void> queued;
	function_thread producer([&] {
		late = queue->queue(new vx::static_call2<int, int, int>(&add, 4, 5));
		queued.set_value();
	});
	ASSERT_TRUE(producer.Start());
	// Waits until the other thread has assigned late; reading it earlier would be a data race.
	queued.get_future().get();
	EXPECT_EQ(late.get(), 9);
}

} // namespace
