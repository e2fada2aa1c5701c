/*
 * Tests the thread base class, the timed condition wait and the processor and priority helpers
 * against the running Linux system. Each test thread derives from the base class, does its work in
 * Run and leaves results in its members, which the test reads after Join. Every derived class
 * joins in its own destructor, because Run uses members that are destroyed before the base
 * destructor starts. The last test lowers the priority of the whole process.
 */
#include "engine/foundation/critical_section.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/resource.h>

namespace {

class recording_thread : public vx::thread {
public:
	~recording_thread() override { Join(); }
	std::atomic<uint32_t> seen_id{0};
	// Not atomic, so it may be read only after Join, which orders the write before the read.
	vx::thread_handle seen_handle = 0;

protected:
	void Run() override {
		seen_id = vx::CurrentThreadId();
		seen_handle = GetHandle();
	}
};

TEST(Thread, StartReturnsWithTheNewThreadsIdRecorded) {
	recording_thread t;
	EXPECT_EQ(t.GetId(), 0u);
	ASSERT_TRUE(t.Start());
	// Read straight after Start with no waiting, so Start must not return before the id is
	// recorded.
	const uint32_t id = t.GetId();
	EXPECT_NE(id, 0u);
	EXPECT_NE(id, vx::CurrentThreadId());
	t.Join();
	EXPECT_EQ(t.seen_id.load(), id);
	EXPECT_FALSE(t.IsAttached());
}

TEST(Thread, BodySeesItsOwnHandle) {
	recording_thread t;
	ASSERT_TRUE(t.Start());
	// Copied before Join, since the thread is no longer attached afterwards.
	const vx::thread_handle handle = t.GetHandle();
	t.Join();
	EXPECT_EQ(t.seen_handle, handle);
}

TEST(Thread, JoinWithoutThreadOrTwiceDoesNothing) {
	recording_thread never_started;
	never_started.Join();
	EXPECT_FALSE(never_started.IsAttached());

	recording_thread t;
	ASSERT_TRUE(t.Start());
	t.Join();
	t.Join();
	EXPECT_FALSE(t.IsAttached());
}

TEST(Thread, CanBeStartedAgainAfterJoin) {
	recording_thread t;
	for (int round = 0; round < 3; ++round) {
		ASSERT_TRUE(t.Start());
		t.Join();
		EXPECT_NE(t.seen_id.load(), 0u);
	}
}

TEST(Thread, ManyShortThreadsEndCleanly) {
	for (int i = 0; i < 50; ++i) {
		// Leaving the loop body joins the thread through its destructor, so the threads run one
		// after another.
		recording_thread t;
		ASSERT_TRUE(t.Start());
	}
}

class naming_thread : public vx::thread {
public:
	~naming_thread() override { Join(); }
	const char *name = nullptr;
	std::string comm;
	// The two flags start at the opposite of the expected answers, so a body that never ran fails
	// the test.
	bool pinned = false;
	bool empty_mask = true;

protected:
	void Run() override {
		vx::SetCurrentThreadName(name);
		char path[64];
		// Reads the name back from the kernel, using the thread's own id to pick its entry.
		std::snprintf(path, sizeof(path), "/proc/self/task/%u/comm", vx::CurrentThreadId());
		if (FILE *file = std::fopen(path, "r")) {
			char text[64] = {};
			if (std::fgets(text, sizeof(text), file))
				comm = text;
			std::fclose(file);
		}
		// The kernel ends the name with a newline, which is not part of it.
		if (!comm.empty() && comm.back() == '\n')
			comm.pop_back();
		pinned = vx::SetThreadAffinity(GetHandle(), 1);
		empty_mask = vx::SetThreadAffinity(GetHandle(), 0);
	}
};

TEST(Thread, NamesAreCutToFifteenBytes) {
	const struct {
		const char *name;
		const char *expected;
	} cases[] = {{"Timer", "Timer"}, {"Task worker #7", "Task worker #7"}, {"Task worker #123", "Task worker #12"}};
	// Linux keeps 15 bytes and a terminator: "Task worker #123" has 16 and loses its last digit.
	for (const auto &c : cases) {
		naming_thread t;
		t.name = c.name;
		ASSERT_TRUE(t.Start());
		t.Join();
		EXPECT_EQ(t.comm, c.expected);
	}
}

TEST(Thread, AffinityToTheFirstProcessorIsGrantedAndAnEmptyMaskRefused) {
	naming_thread t;
	t.name = "pinned";
	ASSERT_TRUE(t.Start());
	t.Join();
	EXPECT_TRUE(t.pinned);
	EXPECT_FALSE(t.empty_mask);
}

TEST(ConditionVariable, TimedSleepReportsTimeOutAndWakeUp) {
	vx::critical_section cs;
	vx::condition_variable cv;
	cs.lock();
	// The section must be held on entry and is held again on return, so it can be unlocked right
	// after the time-out.
	EXPECT_FALSE(vx::SleepConditionVariableFor(cv, cs, 2));
	cs.unlock();

	bool flag = false;
	class notifier : public vx::thread {
	public:
		vx::critical_section *cs;
		vx::condition_variable *cv;
		bool *flag;
		~notifier() override { Join(); }

	protected:
		void Run() override {
			// Taking the section makes the notifier wait until the test sleeps, so neither the
			// flag nor the wake-up can come too early.
			std::lock_guard<vx::critical_section> guard(*cs);
			*flag = true;
			vx::NotifyAll(*cv);
		}
	} n;
	n.cs = &cs;
	n.cv = &cv;
	n.flag = &flag;
	// Locked before Start; otherwise the notification could pass before anyone waits for it.
	cs.lock();
	ASSERT_TRUE(n.Start());
	bool woken = false;
	// The flag decides, not the wake-up, because waits may return without a cause. The sleep
	// stands first in the "or" so that it runs in each round; the other way round, an early
	// wake-up would leave the loop spinning with the section held.
	while (!flag)
		woken = vx::SleepConditionVariableFor(cv, cs, 60000) || woken;
	cs.unlock();
	EXPECT_TRUE(woken);
}

TEST(Processor, CountsArePositiveAndCoresDoNotExceedThreads) {
	const uint32_t cores = vx::get_system_core_count();
	const uint32_t threads = vx::get_system_thread_count();
	EXPECT_GE(cores, 1u);
	EXPECT_GE(threads, cores);
	EXPECT_EQ(vx::get_system_thread_count(), threads);
}

TEST(Processor, PriorityIndexAboveFiveIsRefused) {
	EXPECT_FALSE(vx::SetProcessPriority(6));
	EXPECT_FALSE(vx::SetProcessPriority(1000));
	EXPECT_TRUE(vx::BeginTimerPeriod());
	EXPECT_TRUE(vx::EndTimerPeriod());
}

// The priority reaches threads that were started before the change, not only the caller.
TEST(Processor, PriorityReachesEveryThread) {
	// Stays blocked until released, so a second live thread exists while the priority changes.
	class parked : public vx::thread {
	public:
		std::mutex lock;
		std::condition_variable changed;
		bool release = false;
		~parked() override { Join(); }

	protected:
		void Run() override {
			std::unique_lock<std::mutex> held(lock);
			// The condition also covers a release that is set before this thread gets to wait.
			changed.wait(held, [this] { return release; });
		}
	} other;
	ASSERT_TRUE(other.Start());
	// The idle class: allowed without privileges, whatever the nice value was.
	EXPECT_TRUE(vx::SetProcessPriority(0));
	// getpriority may return -1 as a real value, so errors show only in errno, which has to be
	// cleared first.
	errno = 0;
	EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 19);
	// On Linux the nice value belongs to each thread, so the other one is queried by its own id.
	EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(other.GetId())), 19);
	EXPECT_EQ(errno, 0);
	{
		// Set under the lock so that the waiting thread cannot miss it; the destructor then joins
		// a thread that is able to finish.
		std::lock_guard<std::mutex> guard(other.lock);
		other.release = true;
	}
	other.changed.notify_all();
}

} // namespace
