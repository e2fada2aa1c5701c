/*
 * Builds, converts, scales and prints times held as two 32-bit fields. The factories and the
 * arithmetic widen or saturate their inputs and end in make_normalized, which carries nanoseconds
 * into seconds. Comparisons look at the bare fields, so they order times correctly only when both
 * sides are normalised. Integer paths are exact until they wrap to 32 bits, while float paths
 * round to single precision.
 */
#include "engine/foundation/time.h"

#include <cmath>
#include <cstdlib>

namespace vx {

const time time::Zero{};
const time time::Inf{2147483647, 0};

namespace {

constexpr int64_t ns_per_sec = 1000000000;

// Values outside 32 bits wrap instead of overflowing.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Float to int conversions saturate instead of being undefined for huge values.
int64_t saturate(double value) {
	// Only NaN differs from itself; it becomes 0. The limits below sit just inside the int64
	// range, which ends near 9.223e18.
	if (!(value == value))
		return 0;
	if (value >= 9.2e18)
		return INT64_MAX;
	if (value <= -9.2e18)
		return INT64_MIN;
	return static_cast<int64_t>(value);
}

time make_normalized(int64_t seconds, int64_t nanoseconds) {
	seconds += nanoseconds / ns_per_sec;
	nanoseconds %= ns_per_sec;
	// Division truncates towards zero, so a negative remainder borrows one second: (0, -500000000)
	// becomes (-1, 500000000).
	if (nanoseconds < 0) {
		nanoseconds += ns_per_sec;
		seconds -= 1;
	}
	time result;
	result.sec = wrap32(seconds);
	result.ns = static_cast<int32_t>(nanoseconds);
	return result;
}

} // namespace

time::time(int seconds, int nanoseconds) { *this = make_normalized(seconds, nanoseconds); }

time time::from_sec(float seconds) {
	float whole = 0;
	// Both parts take the sign of the input: -1.5 splits into -1 and -0.5, which normalises to
	// (-2, 500000000).
	const float fraction = std::modf(seconds, &whole);
	return make_normalized(saturate(whole), saturate(double(fraction) * 1e9));
}

time time::from_ms(int milliseconds) {
	return make_normalized(milliseconds / 1000, int64_t(milliseconds % 1000) * 1000000);
}

time time::from_us(int microseconds) {
	return make_normalized(microseconds / 1000000, int64_t(microseconds % 1000000) * 1000);
}

time time::from_ns(int nanoseconds) { return make_normalized(0, nanoseconds); }

time time::from_sec_ns(float seconds, float nanoseconds) {
	// The fraction of the seconds moves into the nanoseconds before whole seconds are carried
	// back: 1.5 s and 750000000 ns give a rest of 1.25e9, carry 1 and end as (2, 250000000).
	const float whole = std::floor(seconds);
	const float rest = nanoseconds + (seconds - whole) * 1e9f;
	const float carried = std::floor(rest * 1e-9f);
	return make_normalized(saturate(whole + carried), saturate(rest - carried * 1e9f));
}

void time::set_sec(float seconds) { *this = from_sec(seconds); }

void time::set_ms(int milliseconds) {
	// A negative value leaves both fields negative: -1500 is stored as (-1, -500000000), which
	// does not compare equal to the (-2, 500000000) of from_ms.
	sec = milliseconds / 1000;
	ns = (milliseconds % 1000) * 1000000;
}

time time::normalized() const { return make_normalized(sec, ns); }

float time::to_sec() const { return float(sec) + float(ns) * 1e-9f; }
float time::to_min() const { return to_sec() * (1.0f / 60.0f); }
float time::to_hour() const { return to_sec() * (1.0f / 60.0f) * (1.0f / 60.0f); }
float time::to_day() const { return to_sec() * (1.0f / 60.0f) * (1.0f / 60.0f) * (1.0f / 24.0f); }

// The sum is made in 64 bits and then cut to 32, so Inf answers -1000 here.
int time::to_ms() const { return wrap32(int64_t(sec) * 1000 + ns / 1000000); }
int time::to_us() const { return wrap32(int64_t(sec) * 1000000 + ns / 1000); }
int time::to_ns() const { return wrap32(int64_t(sec) * ns_per_sec + ns); }

// The whole time is negated, not just its seconds.
time time::abs() const {
	// Normalising first lets the sign of sec alone decide whether the time is negative.
	const time n = normalized();
	return n < Zero ? Zero - n : n;
}

time time::operator+(const time &other) const {
	return make_normalized(int64_t(sec) + other.sec, int64_t(ns) + other.ns);
}
time time::operator-(const time &other) const {
	return make_normalized(int64_t(sec) - other.sec, int64_t(ns) - other.ns);
}

time time::operator*(float factor) const { return from_sec_ns(float(sec) * factor, float(ns) * factor); }

time time::operator/(float factor) const { return *this * (1.0f / factor); }

string to_string(const time &value) {
	const float minutes = float(value.sec) * (1.0f / 60.0f) + float(value.ns) * 1e-9f * (1.0f / 60.0f);
	const int64_t hours = saturate(minutes * (1.0f / 60.0f));
	const int64_t whole_minutes = saturate(minutes) % 60;
	const int64_t seconds = saturate(float(value.sec) + float(value.ns) * 1e-9f) % 60;
	// Integer arithmetic keeps the milliseconds exact, while the other fields go through float.
	// (3661, 500000000) prints as 01:01:01:500.
	const int64_t milliseconds = (value.ns / 1000000 + int64_t(value.sec) * 1000) % 1000;
	return string::printf("%02lld:%02lld:%02lld:%03lld", (long long)hours, (long long)whole_minutes, (long long)seconds,
	                      (long long)milliseconds);
}

} // namespace vx
