#include "engine/task_system/task_pool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace vx {

namespace {

// Two cache lines: room for a task with a few captured values.
constexpr size_t block_size = 128;
// The pool grows by this many blocks at a time and keeps them: tasks come and go in waves, and the
// next wave finds its memory ready.
constexpr size_t chunk_blocks = 512;
// Blocks move between a thread's cache and the shared free list this many at a time, so that the
// thread that queues tasks and the workers that release them rarely meet on the pool lock.
constexpr uint32_t batch = 64;

struct free_block {
	free_block *next;
};

// The first block of every chunk links the chunks, so that they stay reachable.
struct chunk_header {
	chunk_header *next;
};

struct task_pool {
	std::mutex lock;
	free_block *head = nullptr;
	chunk_header *chunks = nullptr;

	// Adds a chunk to the free list; false when the heap has no room.
	bool grow() {
		char *memory = static_cast<char *>(std::malloc(block_size * (chunk_blocks + 1)));
		if (!memory)
			return false;
		auto *chunk = reinterpret_cast<chunk_header *>(memory);
		chunk->next = chunks;
		chunks = chunk;
		for (size_t i = chunk_blocks; i > 0; --i) {
			auto *block = reinterpret_cast<free_block *>(memory + i * block_size);
			block->next = head;
			head = block;
		}
		return true;
	}
};

// The pool outlives every task: it is never destroyed, so tasks released during static
// destruction still find it.
task_pool &pool() {
	alignas(task_pool) static unsigned char storage[sizeof(task_pool)];
	static task_pool *instance = new (storage) task_pool;
	return *instance;
}

// Built with its first chunk before main, so the first tasks do not pay for it.
[[maybe_unused]] const bool pool_built = [] {
	task_pool &p = pool();
	std::lock_guard<std::mutex> guard(p.lock);
	return p.grow();
}();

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

// One block from the shared list, which grows when it is empty; null when the heap is full.
free_block *take_shared(task_pool &p) {
	if (!p.head && !p.grow())
		return nullptr;
	free_block *block = p.head;
	p.head = block->next;
	return block;
}

} // namespace

void *task_pool_alloc(size_t size) {
	if (size > block_size)
		return std::malloc(size);
	if (!cache.head && !cache.closed) {
		(void)&flusher; // registers the hand-back at thread end
		task_pool &p = pool();
		std::lock_guard<std::mutex> guard(p.lock);
		for (uint32_t n = 0; n < batch; ++n) {
			free_block *block = take_shared(p);
			if (!block)
				break;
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
		task_pool &p = pool();
		std::lock_guard<std::mutex> guard(p.lock);
		if (free_block *block = take_shared(p))
			return block;
	}
	// A whole block even from the heap: it joins the pool when it is released.
	return std::malloc(block_size);
}

void task_pool_free(void *memory, size_t size) {
	if (!memory)
		return;
	if (size > block_size) {
		std::free(memory);
		return;
	}
	auto *block = static_cast<free_block *>(memory);
	if (cache.closed) {
		task_pool &p = pool();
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
