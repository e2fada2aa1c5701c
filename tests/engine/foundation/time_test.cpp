/*
 * Checks vx::time, a pair of seconds and nanoseconds. Its normalised form keeps ns within
 * 0..999999999 and lets sec alone carry the sign, so -1 ns becomes (-1, 999999999). Most tests
 * compare both fields rather than a single total, because equal lengths of time can be stored as
 * different pairs. Covered are construction, setters, arithmetic, order, unit conversions, text
 * and the clock.
 */
#include "engine/foundation/time.h"

#include <gtest/gtest.h>

namespace {

void expect_time(const vx::time &t, int sec, int ns) {
	EXPECT_EQ(t.sec, sec);
	EXPECT_EQ(t.ns, ns);
}

TEST(Time, ConstructionNormalises) {
	const struct {
		int sec, ns, want_sec, want_ns;
	} cases[] = {
	    {1, 1500000000, 2, 500000000}, {0, -1, -1, 999999999},           {0, 999999999, 0, 999999999},
	    {0, 1000000000, 1, 0},         {-1, -1500000000, -3, 500000000}, {3, 0, 3, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sec << ", " << c.ns);
		expect_time(vx::time(c.sec, c.ns), c.want_sec, c.want_ns);
		// Assigning the fields directly bypasses the constructor, so normalized() gets a truly raw
		// pair. For (-1, -1500000000) the total is -2.5 s, which rounds down to -3 s plus
		// 500000000 ns.
		vx::time raw;
		raw.sec = c.sec;
		raw.ns = c.ns;
		expect_time(raw.normalized(), c.want_sec, c.want_ns);
	}
}

TEST(Time, FactoriesAndSetters) {
	expect_time(vx::time::from_ms(-1500), -2, 500000000);
	expect_time(vx::time::from_ms(2500), 2, 500000000);
	expect_time(vx::time::from_us(-1), -1, 999999000);
	expect_time(vx::time::from_ns(-1), -1, 999999999);
	expect_time(vx::time::from_sec(1.25f), 1, 250000000);
	expect_time(vx::time::from_sec(-0.5f), -1, 500000000);
	expect_time(vx::time(2.5f), 2, 500000000);

	vx::time t;
	t.set_ms(-1500); // stored unnormalised
	expect_time(t, -1, -500000000);
	// A setter replaces the whole time, not one field: the seconds left by set_ms drop from -1 to
	// 0.
	t.set_ns(-5);
	expect_time(t, 0, -5);
	t.set_sec(7);
	expect_time(t, 7, 0);
}

TEST(Time, AbsNegatesTheWholeTime) {
	// (-1, 500000000) means -0.5 s, so flipping the sign of sec alone would wrongly give 1.5 s.
	expect_time(vx::time(-1, 500000000).abs(), 0, 500000000);
	expect_time(vx::time(-2, 250000000).abs(), 1, 750000000);
	expect_time(vx::time(3, 1).abs(), 3, 1);
	expect_time(vx::time::Zero.abs(), 0, 0);
}

TEST(Time, ArithmeticAndOrder) {
	expect_time(vx::time(1, 600000000) + vx::time(0, 500000000), 2, 100000000);
	expect_time(vx::time(1, 0) - vx::time(0, 500000000), 0, 500000000);
	vx::time sum(0, 900000000);
	sum += vx::time(0, 200000000);
	expect_time(sum, 1, 100000000);

	// Products are normalised as well: -1 s times 1.5 is -1.5 s, stored as -2 s plus 500000000 ns.
	const struct {
		int sec, ns;
		float k;
		int want_sec, want_ns;
	} products[] = {
	    {1, 0, 0.5f, 0, 500000000},
	    {-1, 0, 1.5f, -2, 500000000},
	    {0, 500000000, -1.0f, -1, 500000000},
	    {2, 0, 0.25f, 0, 500000000},
	};
	for (const auto &c : products) {
		SCOPED_TRACE(testing::Message() << c.sec << ", " << c.ns << " * " << c.k);
		expect_time(vx::time(c.sec, c.ns) * c.k, c.want_sec, c.want_ns);
	}
	expect_time(vx::time(1, 0) / 2.0f, 0, 500000000);
	expect_time(vx::time(3, 0) * 2, 6, 0);

	EXPECT_TRUE(vx::time(1, 5) < vx::time(1, 6));
	EXPECT_TRUE(vx::time(-1, 999999999) < vx::time::Zero);
	EXPECT_TRUE(vx::time(1, 6) <= vx::time(1, 6));
	EXPECT_FALSE(vx::time(2, 0) <= vx::time(1, 999999999));
	// The constructor carries 1000000000 ns into the seconds, so both sides hold (2, 0).
	EXPECT_TRUE(vx::time(2, 0) == vx::time(1, 1000000000));
	expect_time(vx::time::Inf, 2147483647, 0);
}

TEST(Time, Conversions) {
	const vx::time t(90, 500000000);
	EXPECT_FLOAT_EQ(t.to_sec(), 90.5f);
	EXPECT_FLOAT_EQ(t.to_min(), 90.5f / 60.0f);
	EXPECT_NEAR(t.to_hour(), 90.5f / 3600.0f, 1e-7f);
	EXPECT_NEAR(vx::time(86400, 0).to_day(), 1.0f, 1e-6f);
	EXPECT_EQ(t.to_ms(), 90500);
	EXPECT_EQ(t.to_us(), 90500000);
	EXPECT_EQ(vx::time(2, 1).to_ns(), 2000000001);
	EXPECT_EQ(vx::time(-1, 500000000).to_ms(), -500);
	// Outside 32 bits the result wraps instead of overflowing.
	EXPECT_EQ(vx::time(3, 0).to_ns(), static_cast<int>(3000000000u));
}

TEST(Time, TextShowsHoursUnwrapped) {
	// 3725 s is 1 h, 2 min and 5 s, and 61 hours stay 61 because no day is split off.
	const struct {
		int sec, ns;
		const char *text;
	} cases[] = {
	    {3725, 500000000, "01:02:05:500"},
	    {61 * 3600, 0, "61:00:00:000"},
	    {59, 999000000, "00:00:59:999"},
	    {0, 0, "00:00:00:000"},
	};
	for (const auto &c : cases)
		EXPECT_STREQ(vx::to_string(vx::time(c.sec, c.ns)).c_str(), c.text);
}

TEST(Time, NowIsMonotonic) {
	const vx::time a = vx::time::now();
	// The order of the reads matters: ms is taken before us, so it may not exceed the later
	// reading divided by 1000.
	const uint64_t ms = vx::time::now_ms();
	const uint64_t us = vx::time::now_us();
	const vx::time b = vx::time::now();
	EXPECT_TRUE(a <= b);
	EXPECT_LE(ms, us / 1000);
	EXPECT_GE(b.ns, 0);
	EXPECT_LT(b.ns, 1000000000);
}

} // namespace
