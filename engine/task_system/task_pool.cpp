#include "engine/task_system/task_pool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace vx {

namespace {

// One cache line, and two for tasks with more captured values.
constexpr size_t class_sizes[] = {64, 128};
constexpr int class_count = 2;
// Blocks move between a thread's cache and the shared pool as whole magazines of this many
// blocks, in one step each way, so that the thread that queues tasks and the workers that release
// them rarely meet on the pool lock and never walk a list of cold blocks under it.
constexpr uint32_t batch = 64;
// The pool grows by this many blocks at a time and keeps them: tasks come and go in waves, and the
// next wave finds its memory ready. New blocks are handed out in address order.
constexpr size_t chunk_blocks = 8 * batch;

struct free_block {
	free_block *next;          // within a magazine or the loose list
	free_block *next_magazine; // in the head block of a full magazine in the shared pool
};

// The first block of every chunk links the chunks, so that they stay reachable.
struct chunk_header {
	chunk_header *next;
};

struct magazine {
	free_block *head;
	uint32_t count;
};

struct size_class_pool {
	std::mutex lock;
	size_t block_size = 0;
	free_block *full = nullptr;  // full magazines
	free_block *loose = nullptr; // single blocks given back by threads that have ended
	char *fresh = nullptr;       // blocks not handed out yet, up to fresh_end
	char *fresh_end = nullptr;
	chunk_header *chunks = nullptr;

	bool grow() {
		const size_t bytes = block_size * (chunk_blocks + 1);
		char *memory = static_cast<char *>(std::aligned_alloc(64, bytes));
		if (!memory)
			return false;
		auto *chunk = reinterpret_cast<chunk_header *>(memory);
		chunk->next = chunks;
		chunks = chunk;
		fresh = memory + block_size;
		fresh_end = memory + bytes;
		return true;
	}

	// A magazine for a thread's cache; empty when the heap has no room.
	magazine take_magazine() {
		magazine m{nullptr, 0};
		if (full) {
			m = {full, batch};
			full = full->next_magazine;
			return m;
		}
		if (loose) {
			for (; m.count < batch && loose; ++m.count) {
				free_block *block = loose;
				loose = block->next;
				block->next = m.head;
				m.head = block;
			}
			return m;
		}
		if (fresh == fresh_end && !grow())
			return m;
		// Linked so that the blocks come out in address order.
		free_block *last = nullptr;
		for (; m.count < batch; ++m.count, fresh += block_size) {
			auto *block = reinterpret_cast<free_block *>(fresh);
			block->next = nullptr;
			if (last)
				last->next = block;
			else
				m.head = block;
			last = block;
		}
		return m;
	}

	void give_magazine(magazine &m) {
		if (m.count == batch) {
			m.head->next_magazine = full;
			full = m.head;
		} else {
			while (free_block *block = m.head) {
				m.head = block->next;
				block->next = loose;
				loose = block;
			}
		}
		m = {nullptr, 0};
	}
};

struct task_pool {
	size_class_pool classes[class_count];
	task_pool() {
		for (int i = 0; i < class_count; ++i)
			classes[i].block_size = class_sizes[i];
	}
};

// The pool outlives every task: it is never destroyed, so tasks released during static
// destruction still find it.
task_pool &pool() {
	alignas(task_pool) static unsigned char storage[sizeof(task_pool)];
	static task_pool *instance = new (storage) task_pool;
	return *instance;
}

// Built with its first chunks before main, so the first tasks do not pay for them.
[[maybe_unused]] const bool pool_built = [] {
	bool built = true;
	for (size_class_pool &p : pool().classes) {
		std::lock_guard<std::mutex> guard(p.lock);
		built = p.grow() && built;
	}
	return built;
}();

// A thread's own blocks: a loaded magazine it takes from and gives to, and a spare that is either
// empty or full. Plain data, so it stays usable until the thread is gone; the flusher hands the
// blocks back when the thread ends and sends later requests to the shared pool.
struct block_cache {
	magazine loaded[class_count];
	magazine spare[class_count];
	bool closed;
};
thread_local block_cache cache;

struct cache_flusher {
	~cache_flusher() {
		for (int i = 0; i < class_count; ++i) {
			size_class_pool &p = pool().classes[i];
			std::lock_guard<std::mutex> guard(p.lock);
			p.give_magazine(cache.loaded[i]);
			p.give_magazine(cache.spare[i]);
		}
		cache.closed = true;
	}
};
thread_local cache_flusher flusher;

int class_of(size_t size) {
	for (int i = 0; i < class_count; ++i)
		if (size <= class_sizes[i])
			return i;
	return -1;
}

// The paths that meet the shared pool, kept out of the short ones below.
[[gnu::noinline]] void *alloc_slow(int index) {
	size_class_pool &p = pool().classes[index];
	if (cache.closed) {
		std::lock_guard<std::mutex> guard(p.lock);
		if (free_block *block = p.loose) {
			p.loose = block->next;
			return block;
		}
		// A whole block even from the heap: it joins the pool when it is released.
		return std::malloc(p.block_size);
	}
	(void)&flusher; // registers the hand-back at thread end
	magazine &loaded = cache.loaded[index];
	magazine &spare = cache.spare[index];
	if (spare.count != 0) {
		std::swap(loaded, spare);
	} else {
		std::lock_guard<std::mutex> guard(p.lock);
		loaded = p.take_magazine();
	}
	if (loaded.count == 0)
		return std::malloc(p.block_size);
	free_block *block = loaded.head;
	loaded.head = block->next;
	--loaded.count;
	return block;
}

[[gnu::noinline]] void free_slow(free_block *block, int index) {
	size_class_pool &p = pool().classes[index];
	if (cache.closed) {
		std::lock_guard<std::mutex> guard(p.lock);
		block->next = p.loose;
		p.loose = block;
		return;
	}
	(void)&flusher;
	magazine &loaded = cache.loaded[index];
	if (loaded.count == batch) {
		magazine &spare = cache.spare[index];
		if (spare.count != 0) {
			std::lock_guard<std::mutex> guard(p.lock);
			p.give_magazine(spare);
		}
		spare = loaded;
		loaded = {nullptr, 0};
	}
	block->next = loaded.head;
	loaded.head = block;
	++loaded.count;
}

} // namespace

void *task_pool_alloc(size_t size) {
	const int index = class_of(size);
	if (index < 0)
		return std::malloc(size);
	// A thread whose cache is closed has nothing loaded, so it takes the slow path.
	magazine &loaded = cache.loaded[index];
	if (loaded.count == 0)
		return alloc_slow(index);
	free_block *block = loaded.head;
	loaded.head = block->next;
	--loaded.count;
	// The next block may have been released on another thread: fetch it before it is needed.
	if (loaded.head)
		__builtin_prefetch(loaded.head, 1);
	return block;
}

void task_pool_free(void *memory, size_t size) {
	if (!memory)
		return;
	const int index = class_of(size);
	if (index < 0) {
		std::free(memory);
		return;
	}
	auto *block = static_cast<free_block *>(memory);
	// An empty magazine may be the first block this thread keeps (which registers its hand-back) or
	// a closed cache; a full one spills.
	magazine &loaded = cache.loaded[index];
	if (loaded.count == 0 || loaded.count == batch) {
		free_slow(block, index);
		return;
	}
	block->next = loaded.head;
	loaded.head = block;
	++loaded.count;
}

} // namespace vx
