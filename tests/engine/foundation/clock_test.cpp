/*
 * Checks frame timing against a hand-driven time source. The clock reads fake_now through a
 * function pointer, so a test moves time first and then calls Update, Skip or Reset to make the
 * clock notice. GetDelta is a smoothed frame time, while Get sums the raw steps.
 */
#include "engine/foundation/clock.h"

#include <gtest/gtest.h>

namespace {

vx::time fake_now;
vx::time read_fake_now() { return fake_now; }

class ClockTest : public testing::Test {
protected:
	void SetUp() override { fake_now = vx::time(100, 0); }
	void advance_ms(int ms) { fake_now += vx::time::from_ms(ms); }
	// Goes through microseconds to keep fractions: 14500 us gives 14.5.
	static double delta_ms(const vx::Clock &clock) { return clock.GetDelta().to_us() / 1000.0; }
};

TEST_F(ClockTest, NewClockHasZeroDeltaUntilItsFirstUpdate) {
	vx::Clock clock(&read_fake_now);
	EXPECT_TRUE(clock.GetDelta() == vx::time::Zero);
	EXPECT_TRUE(clock.Get() == vx::time::Zero);
}

TEST_F(ClockTest, SteadyFramesReplaceTheStartSamples) {
	vx::Clock clock(&read_fake_now);
	// Eight samples start at 16 ms; the two lowest and two highest are left out and the middle
	// four averaged. After three updates that is (10 + 16 + 16 + 16) / 4 = 14.5.
	const double expected[] = {16, 16, 14.5, 13, 11.5, 10, 10, 10};
	for (double want : expected) {
		advance_ms(10);
		clock.Update();
		EXPECT_DOUBLE_EQ(delta_ms(clock), want);
	}
	EXPECT_EQ(clock.Get().to_ms(), 80);
}

TEST_F(ClockTest, IsolatedHitchIsIgnoredByTheDeltaButCountedInElapsed) {
	vx::Clock clock(&read_fake_now);
	for (int i = 0; i < 8; ++i) {
		advance_ms(10);
		clock.Update();
	}
	advance_ms(1000);
	clock.Update();
	EXPECT_DOUBLE_EQ(delta_ms(clock), 10);
	EXPECT_EQ(clock.Get().to_ms(), 1080);
}

TEST_F(ClockTest, SkipDropsTheGapAndResetForgetsSamples) {
	vx::Clock clock(&read_fake_now);
	advance_ms(500);
	clock.Skip();
	EXPECT_TRUE(clock.GetDelta() == vx::time::Zero);
	advance_ms(20);
	clock.Update();
	EXPECT_EQ(clock.Get().to_ms(), 20);

	advance_ms(300);
	clock.Reset();
	advance_ms(30);
	clock.Update();
	EXPECT_DOUBLE_EQ(delta_ms(clock), 30); // fewer than eight samples: the latest raw delta
	EXPECT_EQ(clock.Get().to_ms(), 50);
}

TEST_F(ClockTest, BackwardStepGivesZeroDeltaButKeepsElapsed) {
	vx::Clock clock(&read_fake_now);
	// Empties the samples; otherwise the 16 ms start values would hide the negative step.
	clock.Reset();
	advance_ms(-5);
	clock.Update();
	EXPECT_TRUE(clock.GetDelta() == vx::time::Zero);
	EXPECT_EQ(clock.Get().to_ms(), -5);
}

} // namespace
