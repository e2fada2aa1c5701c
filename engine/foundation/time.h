#pragma once

#include "engine/foundation/string.h"

#include <cstdint>

namespace vx {

// Signed whole seconds plus nanoseconds. A normalised time keeps 0 <= ns <= 999,999,999, also
// when negative: minus half a second is (-1, 500,000,000).
struct time {
	int32_t sec = 0;
	int32_t ns = 0;

	time() = default;
	explicit time(float seconds) { set_sec(seconds); }
	time(int seconds, int nanoseconds);

	static time from_sec(float seconds);
	static time from_ms(int milliseconds);
	static time from_us(int microseconds);
	static time from_ns(int nanoseconds);
	// a + b * 1e-9 seconds, in single precision, for values of either sign.
	static time from_sec_ns(float seconds, float nanoseconds);

	void set_sec(float seconds);
	void set_sec(int seconds) {
		*this = time();
		sec = seconds;
	}
	// Not normalised.
	void set_ms(int milliseconds);
	void set_ns(int nanoseconds) {
		sec = 0;
		ns = nanoseconds;
	}
	time normalized() const;

	int get_sec() const { return sec; }
	int get_ns() const { return ns; }
	float to_sec() const;
	float to_min() const;
	float to_hour() const;
	float to_day() const;
	// 32-bit results: exact only while the time fits (about 24.8 days, 35.8 minutes, 2.1 s).
	int to_ms() const;
	int to_us() const;
	int to_ns() const;

	time abs() const;

	time operator+(const time &other) const;
	time operator-(const time &other) const;
	time &operator+=(const time &other) { return *this = *this + other; }
	time operator*(float factor) const;
	time operator/(float factor) const;
	time operator*(int factor) const { return *this * float(factor); }
	time operator/(int factor) const { return *this / float(factor); }
	bool operator==(const time &other) const { return sec == other.sec && ns == other.ns; }
	bool operator<(const time &other) const { return sec < other.sec || (sec == other.sec && ns < other.ns); }
	bool operator<=(const time &other) const { return !(other < *this); }

	// The monotonic clock of the system.
	static time now();
	static uint64_t now_ms();
	static uint64_t now_us();

	static const time Zero;
	static const time Inf;
};

// "hh:mm:ss:mmm"; hours are not wrapped.
string to_string(const time &value);

} // namespace vx
