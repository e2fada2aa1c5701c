/*
 * Reads the monotonic clock as one 64-bit nanosecond count and divides it into the units wanted;
 * setting the wall clock does not make it jump.
 */
#include "engine/foundation/time.h"

#include <ctime>

namespace vx {

namespace {

uint64_t monotonic_ns() {
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

} // namespace

time time::now() {
	const uint64_t total = monotonic_ns();
	time result;
	result.sec = static_cast<int32_t>(static_cast<uint32_t>(total / 1000000000u));
	result.ns = static_cast<int32_t>(total % 1000000000u);
	return result;
}

uint64_t time::now_ms() { return monotonic_ns() / 1000000u; }
uint64_t time::now_us() { return monotonic_ns() / 1000u; }

} // namespace vx
