#pragma once

#include <cstddef>

namespace vx {

// The memory of queued calls. A call is allocated by the thread that queues it and freed by the
// worker that runs it; through malloc both would take the same arena lock at every call, and the
// worker would sleep on it while the producer queues. The smallest blocks, which most calls take,
// come from the task pool, whose threads trade them in whole magazines; blocks of up to
// block_limit bytes are kept on lists by size for the next calls to reuse (up to kept_limit bytes
// in all); larger ones go to malloc.
namespace call_blocks {

constexpr size_t block_limit = 4096;
constexpr size_t kept_limit = size_t(16) << 20;

// At least `bytes`, aligned for any type; null when there is no memory.
void *Allocate(size_t bytes);
// A block of Allocate, or null.
void Free(void *block);
// The bytes kept for reuse now on the lists by size.
size_t GetKeptBytes();

} // namespace call_blocks

} // namespace vx
