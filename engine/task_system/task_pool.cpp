#include "engine/task_system/task_pool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace vx {

namespace {

constexpr size_t block_size = 64;
constexpr size_t block_count = 2048;
// Blocks move between a thread's cache and the shared free list this many at a time, so that the
// thread that queues tasks and the workers that release them rarely meet on the pool lock.
constexpr uint32_t batch = 32;

struct free_block {
	free_block *next;
};

struct task_pool {
	std::mutex lock;
	size_t size = 0;
	free_block *head = nullptr;
	char *start = nullptr;
	char *end = nullptr;

	task_pool() {
		start = static_cast<char *>(std::malloc(block_size * block_count));
		if (!start)
			return;
		end = start + block_size * block_count;
		for (size_t i = block_count; i-- > 0;) {
			auto *block = reinterpret_cast<free_block *>(start + i * block_size);
			block->next = head;
			head = block;
		}
		size = block_size;
	}

	bool owns(const void *memory) const {
		const char *bytes = static_cast<const char *>(memory);
		return bytes >= start && bytes < end;
	}
};

// The pool outlives every task: it is never destroyed, so tasks released during static
// destruction still find it.
task_pool &pool() {
	alignas(task_pool) static unsigned char storage[sizeof(task_pool)];
	static task_pool *instance = new (storage) task_pool;
	return *instance;
}

// Built before main, so the first tasks do not pay for it.
[[maybe_unused]] const bool pool_built = (pool(), true);

// A thread's own blocks. Plain data, so it stays usable until the thread is gone; the flusher
// hands its blocks back when the thread ends and sends later releases to the shared list.
struct block_cache {
	free_block *head;
	uint32_t count;
	bool closed;
};
thread_local block_cache cache;

void give_back(uint32_t n) {
	task_pool &p = pool();
	std::lock_guard<std::mutex> guard(p.lock);
	for (; n > 0 && cache.head; --n) {
		free_block *block = cache.head;
		cache.head = block->next;
		--cache.count;
		block->next = p.head;
		p.head = block;
	}
}

struct cache_flusher {
	~cache_flusher() {
		give_back(cache.count);
		cache.closed = true;
	}
};
thread_local cache_flusher flusher;

} // namespace

void *task_pool_alloc(size_t size) {
	task_pool &p = pool();
	if (p.size < size)
		return std::malloc(size);
	if (!cache.head && !cache.closed) {
		(void)&flusher; // registers the hand-back at thread end
		std::lock_guard<std::mutex> guard(p.lock);
		for (uint32_t n = 0; n < batch && p.head; ++n) {
			free_block *block = p.head;
			p.head = block->next;
			block->next = cache.head;
			cache.head = block;
			++cache.count;
		}
	}
	if (cache.head) {
		free_block *block = cache.head;
		cache.head = block->next;
		--cache.count;
		return block;
	}
	if (cache.closed) {
		std::lock_guard<std::mutex> guard(p.lock);
		if (free_block *block = p.head) {
			p.head = block->next;
			return block;
		}
	}
	return std::malloc(size);
}

void task_pool_free(void *memory) {
	if (!memory)
		return;
	task_pool &p = pool();
	if (!p.owns(memory)) {
		std::free(memory);
		return;
	}
	auto *block = static_cast<free_block *>(memory);
	if (cache.closed) {
		std::lock_guard<std::mutex> guard(p.lock);
		block->next = p.head;
		p.head = block;
		return;
	}
	(void)&flusher;
	block->next = cache.head;
	cache.head = block;
	if (++cache.count >= 2 * batch)
		give_back(batch);
}

} // namespace vx
