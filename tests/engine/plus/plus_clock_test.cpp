#include "engine/foundation/time.h"
#include "engine/plus/plus.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vx::time;

// The time source the clock reads, moved by the test.
int64_t now_ns = 1000000000;
time Now() { return time(int(now_ns / 1000000000), int(now_ns % 1000000000)); }

int64_t Ns(const time &t) { return int64_t(t.sec) * 1000000000 + t.ns; }
constexpr int64_t ms = 1000000;

class PlusClock : public ::testing::Test {
protected:
	void SetUp() override {
		now_ns = 1000000000;
		plus.clock = vx::Clock(&Now);
	}
	// Moves the time on by that much, then updates the clock.
	int64_t After(int64_t ns) {
		now_ns += ns;
		return Ns(plus.UpdateClock());
	}
	vx::Plus plus;
};

TEST_F(PlusClock, NothingIsCountedBeforeTheFirstUpdate) {
	now_ns += 3000 * ms;
	EXPECT_EQ(Ns(plus.GetClockDt()), 0);
	EXPECT_EQ(Ns(plus.GetClock()), 0);
}

TEST_F(PlusClock, ALongLoadDoesNotShowInTheFirstFilteredDelta) {
	// Eight samples of 16 ms and one of 5 s: the middle four of the eight latest are 16 ms.
	EXPECT_EQ(After(5000 * ms), 16 * ms);
	EXPECT_EQ(Ns(plus.GetClockDt()), 16 * ms);
	EXPECT_EQ(Ns(plus.GetClock()), 5000 * ms);
	// Frames of 10 ms push the 16 ms samples out; the long one stays at the top until it leaves.
	const int64_t expected[] = {16 * ms, 16 * ms, 14500000, 13 * ms, 11500000, 10 * ms, 10 * ms, 10 * ms};
	for (int64_t e : expected)
		EXPECT_EQ(After(10 * ms), e);
	EXPECT_EQ(Ns(plus.GetClock()), 5080 * ms);
}

TEST_F(PlusClock, AfterAResetTheDeltasComeUnfilteredUntilEightSamplesExist) {
	After(16 * ms);
	now_ns += 700 * ms; // not counted: the reset restarts from now
	plus.ResetClock();
	EXPECT_EQ(Ns(plus.GetClockDt()), 16 * ms) << "a reset keeps the filtered delta";
	EXPECT_EQ(Ns(plus.GetClock()), 16 * ms) << "and the total";
	const int64_t deltas[] = {30, 10, 20, 40, 5, 15, 25};
	for (int64_t d : deltas)
		EXPECT_EQ(After(d * ms), d * ms) << d;
	// The eighth sample: sorted 5 10 15 20 25 30 35 40, the middle four average 22.5 ms.
	EXPECT_EQ(After(35 * ms), 22500000);
	EXPECT_EQ(Ns(plus.GetClock()), (16 + 30 + 10 + 20 + 40 + 5 + 15 + 25 + 35) * ms) << "counting went on";
}

TEST_F(PlusClock, AClockThatGoesBackGivesNoNegativeDelta) {
	plus.ResetClock();
	EXPECT_EQ(After(-50 * ms), 0);
	EXPECT_EQ(After(20 * ms), 20 * ms);
}

} // namespace
