#include "engine/task_system/asymmetric_fence.h"

#include <atomic>

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vx {

namespace {

long membarrier(int command) { return syscall(__NR_membarrier, command, 0, 0); }

// Asked for once: a process that may not use the call (an old kernel, a filter on system calls)
// falls back to full fences on both sides.
bool kernel_fences() {
	static const bool available = membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
	return available;
}

// Registered before main, so that the light side needs no check of its own but one flag.
const bool kernel_fenced = kernel_fences();

} // namespace

void light_fence() {
	if (kernel_fenced)
		std::atomic_signal_fence(std::memory_order_seq_cst);
	else
		std::atomic_thread_fence(std::memory_order_seq_cst);
}

void heavy_fence() {
	if (!kernel_fences() || membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0)
		std::atomic_thread_fence(std::memory_order_seq_cst);
}

} // namespace vx
