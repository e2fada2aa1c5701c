#pragma once

#include <atomic>
#include <cstdint>

// 32-bit interlocked operations; every one is sequentially consistent.

namespace vx {

using atomic_int32 = std::atomic<int32_t>;

inline int32_t atomic_load(const atomic_int32 *value) { return value->load(); }

// Stores desired when the value equals expected; returns the previous value either way.
inline int32_t atomic_compare_exchange(atomic_int32 *value, int32_t expected, int32_t desired) {
	value->compare_exchange_strong(expected, desired);
	return expected;
}

inline int32_t atomic_exchange(atomic_int32 *value, int32_t desired) { return value->exchange(desired); }
inline int32_t atomic_fetch_add(atomic_int32 *value, int32_t n) { return value->fetch_add(n); }
inline int32_t atomic_fetch_sub(atomic_int32 *value, int32_t n) { return value->fetch_sub(n); }

} // namespace vx
