#pragma once

#include <cstddef>

// Memory of small tasks: 2048 blocks of 64 bytes on one free list under a short lock, which each
// thread takes and returns in batches through a small cache of its own; larger requests, and every
// request once the blocks are used up, go to the heap.

namespace vx {

void *task_pool_alloc(size_t size);
// Returns pool blocks to the free list and heap memory to the heap.
void task_pool_free(void *p);

} // namespace vx
