#pragma once

// Counts every allocation the program makes through operator new, for benchmarks that report
// allocations per operation. Include it in exactly one source file of a benchmark program: it
// replaces the program's global operator new and delete.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vx::bench {

inline std::atomic<uint64_t> allocations{0};

} // namespace vx::bench

void *operator new(std::size_t size) {
	vx::bench::allocations.fetch_add(1, std::memory_order_relaxed);
	if (void *p = std::malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
