#include "engine/task_system/call_blocks.h"

#include "engine/task_system/spin_lock.h"
#include "engine/task_system/task_pool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vx::call_blocks {

namespace {

constexpr size_t step = 128;
constexpr uint32_t classes = block_limit / step;
constexpr uint32_t from_malloc = classes;
// Blocks of the task pool, header included: most calls fit, and the pool's per-thread magazines
// let a producer and the worker that frees its calls meet on shared memory once a magazine
// instead of at every call.
constexpr uint32_t from_task_pool = classes + 1;
constexpr size_t task_pool_block = 128;

// Before each block, keeping it aligned for any type: its size class.
struct alignas(std::max_align_t) header {
	uint32_t size_class;
};

struct kept_block {
	kept_block *next;
};

struct alignas(64) size_list {
	spin_lock lock;
	kept_block *head = nullptr;
};

struct pool {
	size_list lists[classes];
	std::atomic<size_t> kept{0};
};

// Never destroyed: calls may be freed while statics are.
pool &the_pool() {
	static pool *p = new pool;
	return *p;
}

size_t ClassBytes(uint32_t size_class) { return sizeof(header) + size_t(size_class + 1) * step; }

} // namespace

void *Allocate(size_t bytes) {
	if (bytes > block_limit) {
		auto *h = static_cast<header *>(std::malloc(sizeof(header) + bytes));
		if (!h)
			return nullptr;
		h->size_class = from_malloc;
		return h + 1;
	}
	if (bytes <= task_pool_block - sizeof(header)) {
		auto *h = static_cast<header *>(task_pool_alloc(task_pool_block));
		if (!h)
			return nullptr;
		h->size_class = from_task_pool;
		return h + 1;
	}
	const uint32_t size_class = bytes ? uint32_t((bytes - 1) / step) : 0;
	pool &p = the_pool();
	size_list &list = p.lists[size_class];
	kept_block *reused = nullptr;
	{
		std::lock_guard<spin_lock> held(list.lock);
		reused = list.head;
		if (reused) {
			VX_UNPOISON(reused + 1, ClassBytes(size_class) - sizeof(header) - sizeof(kept_block));
			list.head = reused->next;
		}
	}
	if (reused) {
		p.kept.fetch_sub(ClassBytes(size_class), std::memory_order_relaxed);
		return reused;
	}
	auto *h = static_cast<header *>(std::malloc(ClassBytes(size_class)));
	if (!h)
		return nullptr;
	h->size_class = size_class;
	return h + 1;
}

void Free(void *block) {
	if (!block)
		return;
	header *h = static_cast<header *>(block) - 1;
	const uint32_t size_class = h->size_class;
	if (size_class == from_task_pool) {
		task_pool_free(h, task_pool_block);
		return;
	}
	pool &p = the_pool();
	if (size_class == from_malloc ||
	    p.kept.fetch_add(ClassBytes(size_class), std::memory_order_relaxed) + ClassBytes(size_class) > kept_limit) {
		if (size_class != from_malloc)
			p.kept.fetch_sub(ClassBytes(size_class), std::memory_order_relaxed);
		std::free(h);
		return;
	}
	size_list &list = p.lists[size_class];
	auto *kept = static_cast<kept_block *>(block);
	std::lock_guard<spin_lock> held(list.lock);
	kept->next = list.head;
	list.head = kept;
	// The link stays readable: the leak checker follows no pointer kept in poisoned memory.
	VX_POISON(kept + 1, ClassBytes(size_class) - sizeof(header) - sizeof(kept_block));
}

size_t GetKeptBytes() { return the_pool().kept.load(std::memory_order_relaxed); }

} // namespace vx::call_blocks
