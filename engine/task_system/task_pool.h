#pragma once

#include <cstddef>

// Memory of small tasks: blocks of 64 and 128 bytes, which each thread takes and returns as whole
// magazines through a small cache of its own; the shared pool, under a short lock, grows by a chunk
// of blocks when it runs dry and keeps what it has. Larger requests go to the heap.

namespace vx {

void *task_pool_alloc(size_t size);
// Returns memory of task_pool_alloc; size is the size it was asked for, which tells pool blocks
// from heap memory.
void task_pool_free(void *p, size_t size);

} // namespace vx
