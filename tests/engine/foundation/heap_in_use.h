#pragma once

// The bytes the program holds on the heap now, for tests that check that repeated work leaves
// memory flat: the sanitizer's allocator count under AddressSanitizer or ThreadSanitizer (whose
// allocator replaces malloc's), malloc's own count otherwise.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's own count; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace vx::test {

inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	return __sanitizer_get_current_allocated_bytes();
#else
	return mallinfo2().uordblks;
#endif
}

} // namespace vx::test
