#include "engine/task_system/task_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace vx {

namespace {

constexpr size_t block_size = 64;
constexpr size_t block_count = 2048;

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

} // namespace

void *task_pool_alloc(size_t size) {
	task_pool &p = pool();
	{
		std::lock_guard<std::mutex> guard(p.lock);
		if (p.size >= size && p.head) {
			free_block *block = p.head;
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
	char *bytes = static_cast<char *>(memory);
	if (bytes >= p.start && bytes < p.end) {
		std::lock_guard<std::mutex> guard(p.lock);
		auto *block = static_cast<free_block *>(memory);
		block->next = p.head;
		p.head = block;
		return;
	}
	std::free(memory);
}

} // namespace vx
