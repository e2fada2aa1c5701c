/*
 * Drives logging through its free functions: log, warn, error and debug queue an entry, and a
 * flush hands the pending entries to the listeners of the installed system as one batch. The
 * LogTest fixture installs a fresh system for each test and resets the default output's settings.
 * Listeners store what they receive in globals, which the tests reset before use and compare
 * afterwards. The concurrent tests number their entries so that a loss, a repeat or a changed
 * order shows; the last two check when a timer thread flushes on its own.
 */
#include "engine/foundation/log.h"
#include "engine/foundation/timer_thread.h"

#include <gtest/gtest.h>

#include "tests/engine/foundation/stream_capture.h"

#include <cstdio>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> batches; // one text per emission: "level|message|details;" per entry
void Record(const vx::log_queue &entries) {
	std::string text;
	for (const vx::log_entry &e : entries)
		text += std::string(e.level.empty() ? "" : e.level.c_str()) + "|" +
		        (e.message.empty() ? "" : e.message.c_str()) + "|" + (e.details.empty() ? "" : e.details.c_str()) + ";";
	batches.push_back(text);
}

class LogTest : public ::testing::Test {
protected:
	void SetUp() override {
		batches.clear();
		system = new vx::log_system;
		vx::SetLogSystem(system);
		vx::SetDefaultLogOutputLevelMask(6);
		vx::SetDefaultLogOutputIsDetailed(false);
	}
	void TearDown() override {
		// Uninstalled before the delete, so that the process log never points to a destroyed
		// system.
		vx::SetLogSystem(nullptr);
		delete system;
		vx::SetDefaultLogOutputLevelMask(6);
		vx::SetDefaultLogOutputIsDetailed(false);
	}
	vx::log_system *system = nullptr;
};

TEST_F(LogTest, ConsoleOutputFollowsLevelMaskAndDetailsFlag) {
	// Each row sets both output settings, logs one entry and gives the exact text expected on
	// stdout. A level text that is not one of the built-in names is printed as a prefix in its own
	// spelling, and mask 0 silences it too.
	struct Case {
		int mask;
		bool detailed;
		void (*emit)();
		const char *expected;
	} cases[] = {
	    {6, false, [] { vx::log("x"); }, "x\n"},
	    {6, false, [] { vx::warn("x"); }, "warn: x\n"},
	    {6, false, [] { vx::error("x"); }, "error: x\n"},
	    {vx::LogLevelMessage, false, [] { vx::log("x", "script|Master"); }, "script|Master: x\n"},
	    {vx::LogLevelMessage, false, [] { vx::warn("x"); }, ""},
	    {6, false, [] { vx::debug("x"); }, ""},
	    {vx::LogLevelAll, false, [] { vx::debug("x"); }, "debug: x\n"},
	    {vx::LogLevelDebug, false, [] { vx::log("x", "Warn"); }, "Warn: x\n"}, // not "warn"
	    {0, false, [] { vx::log("x", "Warn"); }, ""},
	    {0, false, [] { vx::log("x"); }, ""},
	    {6, false, [] { vx::warn(""); }, "warn: \n"},
	    {6, false, [] { vx::warn(nullptr); }, "warn: \n"},
	    {6, false, [] { vx::log(""); }, ""},
	    {6, true, [] { vx::error("x", "y"); }, "error: x\nDetails:\ny\n"},
	    {6, false, [] { vx::error("x", "y"); }, "error: x\n"},
	    {6, true, [] { vx::log(nullptr, nullptr, "y"); }, "Details:\ny\n"},
	    {6, true, [] { vx::log("x", nullptr, ""); }, "x\n"},
	};
	// Connected once for all rows; a second connection inside the loop would print entries twice.
	vx::log_system::ConnectDefaultOutput();
	for (const Case &c : cases) {
		vx::SetDefaultLogOutputLevelMask(c.mask);
		vx::SetDefaultLogOutputIsDetailed(c.detailed);
		StreamCapture capture(stdout);
		c.emit();
		// The entry is only queued until now, so the flush has to come before the capture stops.
		vx::FlushLog();
		EXPECT_EQ(capture.Stop(), c.expected) << "mask " << c.mask << ", expected '" << c.expected << "'";
	}
}

TEST_F(LogTest, EntriesWaitForTheFlushAndArriveAsOneBatch) {
	system->signal.Connect(Record);
	vx::log("a");
	vx::warn("b", "d");
	vx::log(nullptr, "p");
	EXPECT_TRUE(batches.empty());

	vx::FlushLog();
	ASSERT_EQ(batches.size(), 1u);
	// A plain log has an empty level, and a null message arrives as an empty one without the entry
	// being dropped.
	EXPECT_EQ(batches[0], "|a|;warn|b|d;p||;");

	vx::FlushLog(); // nothing pending: no emission
	EXPECT_EQ(batches.size(), 1u);
}

void LogFromListener(const vx::log_queue &entries) {
	// Answers only the batch that holds "first" alone. Without this condition each flush would
	// queue a new entry for the one after it.
	if (entries.size() == 1 && entries[0].message == "first")
		vx::log("from listener");
}

TEST_F(LogTest, ListenerMayLogItsEntryWaitsForTheNextFlush) {
	// Connected ahead of Record, so the new entry is already queued while the first batch is still
	// being delivered. One recorded batch after the first flush shows that it was not sent along.
	system->signal.Connect(LogFromListener);
	system->signal.Connect(Record);
	vx::log("first");
	vx::FlushLog();
	ASSERT_EQ(batches.size(), 1u);
	vx::FlushLog();
	ASSERT_EQ(batches.size(), 2u);
	EXPECT_EQ(batches[1], "|from listener|;");
}

TEST_F(LogTest, TailKeepsTheLastBytesOfMessagesOnly) {
	vx::warn("one", "not in the tail");
	vx::log("two", "prefix");
	EXPECT_STREQ(system->GetTail(), "one\ntwo\n");
	// Level and details are left out, and each message ends with a newline: 4 + 4 = 8 bytes.
	EXPECT_EQ(system->GetTailSize(), 8u);

	std::string big(10000, 'a');
	// The running alphabet makes a tail cut at a slightly wrong offset differ from the expected
	// text, which a single repeated letter would hide.
	for (size_t i = 0; i < big.size(); ++i)
		big[i] = char('a' + i % 26);
	vx::log(big.c_str());
	std::string tail = system->GetTail();
	EXPECT_EQ(system->GetTailSize(), 8192u);
	// The closing newline takes one of the 8192 bytes, which leaves 8191 for the end of the
	// message.
	EXPECT_EQ(tail, big.substr(big.size() - 8191) + "\n");

	// A short message pushes out exactly as many old bytes as it needs.
	vx::log("xyz");
	tail = system->GetTail();
	EXPECT_EQ(tail.size(), 8192u);
	EXPECT_EQ(tail.substr(tail.size() - 8), big.substr(big.size() - 3) + "\nxyz\n");
	// "xyz" and its newline need 4 bytes, so the tail now starts at 10000 - 8191 + 4 = 1813 in the
	// big message instead of 1809.
	EXPECT_EQ(tail.substr(0, 10), big.substr(big.size() - 8191 + 4, 10));
}

TEST_F(LogTest, NothingReachesListenersAfterShutdown) {
	vx::log_system::ConnectDefaultOutput();
	system->signal.Connect(Record);
	StreamCapture capture(stdout);
	vx::log("before");
	system->Shutdown(); // flushes what is pending first
	EXPECT_EQ(system->signal.GetListenerCount(), 0u);
	vx::log("after");
	vx::FlushLog();
	// A repeated Shutdown must neither print nor deliver anything again.
	system->Shutdown();
	EXPECT_EQ(capture.Stop(), "before\n");
	EXPECT_EQ(batches, (std::vector<std::string>{"|before|;"}));
	EXPECT_STREQ(system->GetTail(), "before\nafter\n"); // the tail still records
}

TEST_F(LogTest, NoLogSystemMeansNoEffect) {
	// With no system installed, entries are dropped rather than kept for the next one, and the
	// default output has nothing to connect to. The fixture's system, put back below, must
	// therefore be untouched.
	vx::SetLogSystem(nullptr);
	vx::log("x");
	vx::warn("x");
	vx::FlushLog();
	vx::log_system::ConnectDefaultOutput();
	vx::SetLogSystem(system);
	EXPECT_EQ(system->GetTailSize(), 0u);
	EXPECT_EQ(system->signal.GetListenerCount(), 0u);
}

// Filled by both Collect and CollectLocked, so each test that uses it clears it first.
std::vector<std::string> delivered;
void Collect(const vx::log_queue &entries) {
	for (const vx::log_entry &e : entries)
		delivered.push_back(e.message.c_str());
}

TEST_F(LogTest, ConcurrentLoggingAndFlushingLosesAndRepeatsNothing) {
	delivered.clear();
	system->signal.Connect(Collect); // flushes below run one at a time, on this thread
	constexpr int threads_count = 4, per_thread = 2000;
	std::vector<std::thread> threads;
	for (int t = 0; t < threads_count; ++t)
		threads.emplace_back([t] {
			for (int i = 0; i < per_thread; ++i)
				vx::log((std::to_string(t) + ":" + std::to_string(i)).c_str());
		});
	// These flushes overlap with the logging threads, so entries are added while batches are being
	// taken.
	for (int i = 0; i < 200; ++i)
		vx::FlushLog();
	for (auto &thread : threads)
		thread.join();
	// Picks up what was logged after the last flush of the loop; the joins before it make sure
	// nothing more is coming.
	vx::FlushLog();

	ASSERT_EQ(delivered.size(), size_t(threads_count * per_thread));
	// The index expected next from each thread. "2:17" gives t = 2, since stoi stops at the colon,
	// and i = 17, which must equal next[2]. A lost or repeated entry breaks the sequence.
	std::vector<int> next(threads_count, 0);
	for (const std::string &text : delivered) {
		int t = std::stoi(text), i = std::stoi(text.substr(text.find(':') + 1));
		EXPECT_EQ(i, next[t]) << text; // each thread's entries in logging order
		next[t] = i + 1;
	}
}

// Protects the vector when several threads deliver at once. It does not put batches in order: if a
// later batch were handed on first, the lock would let it through and the final comparison would
// fail.
std::mutex delivered_lock;
void CollectLocked(const vx::log_queue &entries) {
	std::lock_guard<std::mutex> guard(delivered_lock);
	for (const vx::log_entry &e : entries)
		delivered.push_back(e.message.c_str());
	// Widens the window between taking a batch and handing it on.
	std::this_thread::yield();
}

TEST_F(LogTest, BatchesFlushedFromSeveralThreadsArriveInLoggingOrder) {
	delivered.clear();
	system->signal.Connect(CollectLocked);
	constexpr int count = 20000;
	std::atomic<bool> logging{true};
	std::vector<std::thread> flushers;
	for (int t = 0; t < 3; ++t)
		flushers.emplace_back([&logging] {
			while (logging.load())
				vx::FlushLog();
		});
	for (int i = 0; i < count; ++i)
		vx::log(std::to_string(i).c_str());
	logging = false;
	// Joined before the last flush, so no other thread is still delivering when the results are
	// read without the lock.
	for (auto &thread : flushers)
		thread.join();
	vx::FlushLog();

	ASSERT_EQ(delivered.size(), size_t(count));
	for (int i = 0; i < count; ++i)
		ASSERT_EQ(delivered[size_t(i)], std::to_string(i));
}

std::atomic<int> timer_batches{0}, timer_entries{0};
std::atomic<bool> flushed_on_timer_thread{true};
std::thread::id test_thread;
void CountOnTimer(const vx::log_queue &entries) {
	if (std::this_thread::get_id() == test_thread)
		flushed_on_timer_thread = false;
	timer_batches.fetch_add(1);
	timer_entries.fetch_add(int(entries.size()));
}

TEST_F(LogTest, TheTimerThreadFlushesWithoutBeingAsked) {
	vx::timer_thread timer("Timer");
	ASSERT_TRUE(timer.Start(5));
	// Installed before the first entry is logged, because that is when the system looks for a
	// timer thread to register its flush with.
	vx::SetTimerThread(&timer);
	test_thread = std::this_thread::get_id();
	timer_batches = timer_entries = 0;
	flushed_on_timer_thread = true;
	system->signal.Connect(CountOnTimer);

	for (int i = 0; i < 3; ++i)
		vx::log("tick");
	// Generous bound: the flush runs every 5 ms.
	for (int waited = 0; timer_entries.load() < 3 && waited < 10000; waited += 10)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(timer_entries.load(), 3);
	EXPECT_TRUE(flushed_on_timer_thread.load());

	// After Shutdown the timer is gone and later entries reach no one.
	system->Shutdown();
	// Taken after Shutdown, so a flush it made itself is not mistaken for a late one. The 50 ms
	// wait below spans about ten timer periods.
	const int batches = timer_batches.load();
	vx::log("late");
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(timer_batches.load(), batches);

	timer.Stop();
	vx::SetTimerThread(nullptr);
}

// A system shut down before its first entry found a timer thread registers no flush timer later:
// what it logs after waits for an explicit flush, on the flushing thread.
std::atomic<int> off_thread_batches{0};
// Counts only emissions from other threads, so the explicit flush at the end of the test leaves
// the count at zero.
void CountOffTestThread(const vx::log_queue &) {
	if (std::this_thread::get_id() != test_thread)
		off_thread_batches.fetch_add(1);
}

TEST_F(LogTest, AShutdownBeforeTheFirstTimerKeepsTheTimerAway) {
	vx::log("before the timer thread"); // no timer thread: nothing registered yet
	vx::timer_thread timer("Timer");
	ASSERT_TRUE(timer.Start(5));
	vx::SetTimerThread(&timer);
	test_thread = std::this_thread::get_id();
	off_thread_batches = 0;

	system->Shutdown();
	// Connected after Shutdown, which removes the listeners present at the time.
	system->signal.Connect(CountOffTestThread);
	vx::log("after the shutdown");
	// A flush timer, had one been registered, runs every 5 ms.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	vx::FlushLog();
	EXPECT_EQ(off_thread_batches.load(), 0);

	// The timer is a local object, so it is stopped and uninstalled before it goes out of scope.
	timer.Stop();
	vx::SetTimerThread(nullptr);
}

} // namespace
