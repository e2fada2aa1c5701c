#include "engine/foundation/stored_call.h"
#include "engine/foundation/time.h"
#include "engine/foundation/timer_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class ticker {
public:
	void tick() {
		std::lock_guard<std::mutex> guard(lock);
		stamps.push_back(vx::time::now_ms());
	}
	// Once: holds the timer thread up.
	void hold(int ms) {
		if (!held.exchange(true))
			vx::ThreadSleep(ms);
	}
	size_t count() {
		std::lock_guard<std::mutex> guard(lock);
		return stamps.size();
	}
	std::vector<uint64_t> get_stamps() {
		std::lock_guard<std::mutex> guard(lock);
		return stamps;
	}
	void remove_self(vx::timer_thread *timer, vx::timer_thread::timer_handle *handle) {
		++self_removals;
		timer->RemoveTimer(*handle);
	}

	std::atomic<int> self_removals{0};

private:
	std::mutex lock;
	std::vector<uint64_t> stamps;
	std::atomic<bool> held{false};
};

vx::stored_call *tick_call(ticker *t) { return new vx::member_call0<void, ticker>(t, &ticker::tick); }

void wait_for_count(ticker &t, size_t n) {
	for (int i = 0; i < 20000 && t.count() < n; ++i)
		vx::ThreadSleep(1);
}

TEST(TimerThread, StartStopStates) {
	vx::timer_thread timer("Timer");
	ticker t;
	timer.AddPeriodicTimer(tick_call(&t), 5); // allowed before Start
	EXPECT_TRUE(timer.Start(5));
	EXPECT_FALSE(timer.Start(5));
	wait_for_count(t, 2);
	EXPECT_GE(t.count(), 2u);
	timer.Stop();
	timer.Stop();
	const size_t after_stop = t.count();
	// Stopping released the timers: a restarted timer thread runs none.
	EXPECT_TRUE(timer.Start(1));
	vx::ThreadSleep(20);
	EXPECT_EQ(t.count(), after_stop);
}

TEST(TimerThread, SameCallTwiceGivesTwoTimersRemovedOneByOne) {
	vx::timer_thread timer("Timer");
	ticker t;
	vx::shared_ptr<vx::stored_call> call(tick_call(&t));
	auto first = timer.AddPeriodicTimer(call.get(), 1000);
	auto second = timer.AddPeriodicTimer(call.get(), 1000);
	EXPECT_NE(first, second);
	EXPECT_EQ(call->get_refcount(), 3);
	timer.RemoveTimer(first);
	EXPECT_EQ(call->get_refcount(), 2);
	timer.RemoveTimer(first);
	timer.RemoveTimer(nullptr);
	EXPECT_EQ(call->get_refcount(), 2);
	EXPECT_EQ(timer.AddPeriodicTimer(call.get(), 0), nullptr);
	EXPECT_EQ(timer.AddPeriodicTimer(call.get(), -5), nullptr);
	EXPECT_EQ(call->get_refcount(), 2);
	(void)second;
}

TEST(TimerThread, NewTimerRunsOnTheNextPassThenEveryPeriod) {
	vx::timer_thread timer("Timer");
	ASSERT_TRUE(timer.Start(5));
	ticker t;
	const uint64_t added = vx::time::now_ms();
	timer.AddPeriodicTimer(tick_call(&t), 50);
	wait_for_count(t, 4);
	timer.Stop();
	const std::vector<uint64_t> stamps = t.get_stamps();
	ASSERT_GE(stamps.size(), 4u);
	// The first run comes on the next pass, not a period later; how soon that pass comes is the
	// scheduler's business, so only the order is checked.
	EXPECT_GE(stamps[0], added);
	// Never faster than the period on average (a late pass catches up, so single gaps may be 0).
	EXPECT_GE(stamps[3] - stamps[0], 3u * 50u - 15u);
}

TEST(TimerThread, FallenBehindTimerCatchesUpInOnePass) {
	vx::timer_thread timer("Timer");
	ticker fast, slow;
	timer.AddPeriodicTimer(tick_call(&fast), 5);
	timer.AddPeriodicTimer(new vx::member_call1<void, ticker, int>(&slow, &ticker::hold, 100), 1000000);
	ASSERT_TRUE(timer.Start(5));
	wait_for_count(fast, 40);
	timer.Stop();
	// After the 100 ms hold, about 20 runs follow with no sleep between them.
	const std::vector<uint64_t> stamps = fast.get_stamps();
	size_t burst = 0;
	for (size_t i = 0; i < stamps.size(); ++i) {
		size_t j = i;
		while (j < stamps.size() && stamps[j] - stamps[i] <= 20)
			++j;
		burst = std::max(burst, j - i);
	}
	EXPECT_GE(burst, 15u);
}

TEST(TimerThread, CallMayRemoveItsOwnTimer) {
	vx::timer_thread timer("Timer");
	ticker t;
	vx::timer_thread::timer_handle handle = nullptr;
	handle =
	    timer.AddPeriodicTimer(new vx::member_call2<void, ticker, vx::timer_thread *, vx::timer_thread::timer_handle *>(
	                               &t, &ticker::remove_self, &timer, &handle),
	                           1);
	ASSERT_TRUE(timer.Start(1));
	for (int i = 0; i < 5000 && t.self_removals.load() == 0; ++i)
		vx::ThreadSleep(1);
	vx::ThreadSleep(10);
	timer.Stop();
	EXPECT_EQ(t.self_removals.load(), 1);
}

TEST(TimerThread, DestroyedWhileRunningReleasesEverything) {
	ticker t;
	vx::shared_ptr<vx::stored_call> call(tick_call(&t));
	{
		vx::timer_thread timer("Timer");
		timer.AddPeriodicTimer(call.get(), 2);
		ASSERT_TRUE(timer.Start(1));
		wait_for_count(t, 1);
	}
	EXPECT_EQ(call->get_refcount(), 1);
}

class probe : public vx::shared_object {};
void touch(probe *) {}

TEST(TimerThread, RefusedTimerReleasesItsCall) {
	vx::timer_thread timer("Timer");
	vx::shared_ptr<probe> held(new probe);
	for (int period : {0, -5, -2147483647 - 1}) {
		EXPECT_EQ(timer.AddPeriodicTimer(new vx::static_call1<void, probe *>(&touch, held.get()), period), nullptr);
		EXPECT_EQ(held->get_refcount(), 1) << period;
	}
	EXPECT_EQ(timer.AddPeriodicTimer(nullptr, 5), nullptr);
}

// A long loop sleep does not hold up Stop or the destructor.
TEST(TimerThread, StoppingWakesTheSleepingLoop) {
	vx::timer_thread timer("Timer");
	ticker t;
	timer.AddPeriodicTimer(tick_call(&t), 1);
	ASSERT_TRUE(timer.Start(100000000));
	wait_for_count(t, 1);
	timer.Stop();
	ASSERT_TRUE(timer.Start(100000000));
	// The destructor stops it as well.
}

// A loop sleep of 0 or less is taken as 1 ms: timers still run.
TEST(TimerThread, LoopSleepBelowOneStillRunsTimers) {
	for (int sleep : {0, -7}) {
		vx::timer_thread timer("Timer");
		ticker t;
		timer.AddPeriodicTimer(tick_call(&t), 1);
		ASSERT_TRUE(timer.Start(sleep));
		wait_for_count(t, 3);
		timer.Stop();
		EXPECT_GE(t.count(), 3u);
	}
}

} // namespace

// A timer thread started with its first timer makes no thread until a timer is added, then runs
// every timer as one started at once; stopping or destroying it before that joins nothing and
// releases what was added. Each case adds its timers at a different point.
TEST(TimerThread, WaitingForTheFirstTimerMakesTheThreadOnlyThen) {
	enum class added { none, before_start, after_start, from_threads };
	for (added when : {added::none, added::before_start, added::after_start, added::from_threads}) {
		SCOPED_TRACE(int(when));
		ticker t;
		vx::shared_ptr<vx::stored_call> call(tick_call(&t));
		vx::timer_thread timer("Timer");
		if (when == added::before_start)
			timer.AddPeriodicTimer(call.get(), 1);
		ASSERT_TRUE(timer.StartWithFirstTimer(1));
		EXPECT_FALSE(timer.StartWithFirstTimer(1));
		EXPECT_FALSE(timer.Start(1)) << "already started";
		if (when == added::none) {
			vx::ThreadSleep(5);
			EXPECT_EQ(timer.GetId(), 0u) << "no timer, no thread";
			timer.Stop();
			EXPECT_EQ(timer.GetId(), 0u);
			// Stopped for good: it starts again either way.
			ASSERT_TRUE(timer.StartWithFirstTimer(1));
			timer.Stop();
			ASSERT_TRUE(timer.Start(1));
			timer.Stop();
			continue;
		}
		if (when == added::after_start) {
			EXPECT_EQ(timer.GetId(), 0u);
			timer.AddPeriodicTimer(call.get(), 1);
		}
		if (when == added::from_threads) {
			std::vector<std::thread> adders;
			for (int i = 0; i < 4; ++i)
				adders.emplace_back([&] { timer.AddPeriodicTimer(call.get(), 1); });
			for (std::thread &adder : adders)
				adder.join();
		}
		EXPECT_NE(timer.GetId(), 0u) << "the first timer made the thread";
		wait_for_count(t, when == added::from_threads ? 8 : 2);
		EXPECT_GE(t.count(), when == added::from_threads ? 8u : 2u);
		timer.Stop();
		EXPECT_EQ(call->get_refcount(), 1) << "stopping released the timers";
	}
}

TEST(TimerThread, DestroyedAfterWaitingForItsFirstTimerReleasesEverything) {
	ticker t;
	vx::shared_ptr<vx::stored_call> call(tick_call(&t));
	{
		vx::timer_thread timer("Timer");
		ASSERT_TRUE(timer.StartWithFirstTimer(1));
		vx::timer_thread::timer_handle handle = timer.AddPeriodicTimer(call.get(), 1000000);
		timer.RemoveTimer(handle);
		EXPECT_EQ(call->get_refcount(), 1);
		timer.AddPeriodicTimer(call.get(), 1000000);
		EXPECT_EQ(call->get_refcount(), 2);
	}
	EXPECT_EQ(call->get_refcount(), 1);
}

// The thread made for the first timer runs at the main thread's priority, not at that of the
// thread that happened to add the timer (here one that lowered its own).
TEST(TimerThread, AThreadMadeForTheFirstTimerRunsAtTheMainThreadsPriority) {
	errno = 0;
	const int main_nice = getpriority(PRIO_PROCESS, id_t(getpid()));
	ASSERT_EQ(errno, 0);
	const int lowered = main_nice + 5 > 19 ? 19 : main_nice + 5;
	std::atomic<int> seen{-100};
	vx::timer_thread timer("Timer");
	ASSERT_TRUE(timer.StartWithFirstTimer(1));
	ticker t;
	std::thread adder([&] {
		ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(vx::CurrentThreadId()), lowered), 0);
		timer.AddPeriodicTimer(new vx::static_call1<void, std::atomic<int> *>(
		                           [](std::atomic<int> *into) { into->store(getpriority(PRIO_PROCESS, 0)); }, &seen),
		                       1);
		timer.AddPeriodicTimer(tick_call(&t), 1);
	});
	adder.join();
	wait_for_count(t, 2);
	timer.Stop();
	EXPECT_EQ(seen.load(), main_nice);
}
