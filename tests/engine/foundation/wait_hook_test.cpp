// The wait hook: a future that must be waited for steps aside once for the whole wait; one that is
// ready, or only sampled, does not.
#include "engine/foundation/future.h"
#include "engine/foundation/wait_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> suspends{0}, resumes{0};
std::atomic<intptr_t> resumed_with{0};

intptr_t Suspend() { return ++suspends * 10; }
void Resume(intptr_t token) {
	resumed_with = token;
	++resumes;
}

class WaitHookTest : public ::testing::Test {
protected:
	void SetUp() override {
		suspends = resumes = 0;
		vx::SetWaitHook({Suspend, Resume});
	}
	void TearDown() override { vx::SetWaitHook({}); }
};

TEST_F(WaitHookTest, AWaitThatSleepsStepsAsideOnceAndResumesWithItsToken) {
	vx::promise<int> answer;
	std::thread producer([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		answer.set_value(7);
	});
	EXPECT_EQ(answer.get_future().get(), 7);
	producer.join();
	EXPECT_EQ(suspends, 1);
	EXPECT_EQ(resumes, 1);
	EXPECT_EQ(resumed_with, 10);
	// A timed-out wait resumes too.
	EXPECT_EQ(vx::future<void>().wait_for(2), vx::future_timeout);
	EXPECT_EQ(suspends, 2);
	EXPECT_EQ(resumes, 2);
}

TEST_F(WaitHookTest, ReadyOrSampledFuturesDoNotStepAside) {
	vx::promise<void> done;
	done.set_value();
	done.get_future().wait();
	EXPECT_EQ(vx::future<void>().wait_for(0), vx::future_timeout);
	EXPECT_EQ(suspends, 0);
	EXPECT_EQ(resumes, 0);
}

TEST_F(WaitHookTest, AHalfHookOrNoneIsNotCalled) {
	for (const vx::WaitHook &hook : {vx::WaitHook{Suspend, nullptr}, vx::WaitHook{nullptr, Resume}, vx::WaitHook{}}) {
		vx::SetWaitHook(hook);
		EXPECT_EQ(vx::future<void>().wait_for(1), vx::future_timeout);
	}
	EXPECT_EQ(suspends, 0);
	EXPECT_EQ(resumes, 0);
}

} // namespace
