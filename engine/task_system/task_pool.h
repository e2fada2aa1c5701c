#pragma once

#include <cstddef>

// Memory of small tasks: blocks of 128 bytes on one free list under a short lock, which each thread
// takes and returns in batches through a small cache of its own. The list grows by a chunk of blocks
// when it runs dry and keeps what it has; larger requests go to the heap.

namespace vx {

void *task_pool_alloc(size_t size);
// Returns memory of task_pool_alloc; size is the size it was asked for, which tells pool blocks
// from heap memory.
void task_pool_free(void *p, size_t size);

} // namespace vx
