#include "engine/task_system/task_pool.h"

#include "engine/task_system/spin_lock.h"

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
	free_block *next; // in the loose list
};

// The first block of every chunk links the chunks, so that they stay reachable.
struct chunk_header {
	chunk_header *next;
};

// A magazine holds its blocks' addresses, not a list through the blocks: a block released on
// another thread is not read to find the next one, so taking blocks never waits for the line of
// memory that thread last wrote. Blocks go and come at the end of the array, the last released
// first.
struct magazine {
	magazine *next; // in the shared pool's lists
	uint32_t count;
	void *blocks[batch];
};

struct size_class_pool {
	// Held for a few pointer moves (and seldom for a heap call): the thread that queues tasks and the
	// workers that release them meet here every batch, and a sleep and wake-up on a mutex would cost
	// more than the whole hold.
	spin_lock lock;
	size_t block_size = 0;
	magazine *full = nullptr;    // full magazines
	magazine *empty = nullptr;   // magazines without blocks, kept for reuse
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

	// An empty magazine; null when the heap has no room.
	magazine *take_empty() {
		if (magazine *m = empty) {
			empty = m->next;
			return m;
		}
		auto *m = static_cast<magazine *>(std::malloc(sizeof(magazine)));
		if (m)
			m->count = 0;
		return m;
	}

	void keep_empty(magazine *m) {
		m->count = 0;
		m->next = empty;
		empty = m;
	}

	// Swaps the thread's empty magazine (or none) for one with blocks; `m` stays empty, or null,
	// when the heap has no room.
	void refill(magazine *&m) {
		if (full) {
			magazine *taken = full;
			full = taken->next;
			if (m)
				keep_empty(m);
			m = taken;
			return;
		}
		if (!m && !(m = take_empty()))
			return;
		if (loose) {
			for (; m->count < batch && loose; ++m->count) {
				free_block *block = loose;
				loose = block->next;
				m->blocks[m->count] = block;
			}
			return;
		}
		if (fresh == fresh_end && !grow())
			return;
		// Placed so that the blocks come out in address order.
		for (uint32_t i = batch; i-- > 0;) {
			m->blocks[i] = fresh;
			fresh += block_size;
		}
		m->count = batch;
	}

	// Takes back a thread's magazine: a full one as it is, the blocks of any other loose.
	void give(magazine *&m) {
		if (!m)
			return;
		if (m->count == batch) {
			m->next = full;
			full = m;
		} else {
			while (m->count != 0) {
				auto *block = static_cast<free_block *>(m->blocks[--m->count]);
				block->next = loose;
				loose = block;
			}
			keep_empty(m);
		}
		m = nullptr;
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

// A thread's own blocks: a loaded magazine it takes from and gives to, and a spare that is either
// empty or full (or none). Plain data, so it stays usable until the thread is gone; the flusher
// hands the magazines back when the thread ends and sends later requests to the shared pool.
struct block_cache {
	magazine *loaded[class_count];
	magazine *spare[class_count];
	bool closed;
};
thread_local block_cache cache;

struct cache_flusher {
	~cache_flusher() {
		for (int i = 0; i < class_count; ++i) {
			size_class_pool &p = pool().classes[i];
			std::lock_guard<spin_lock> guard(p.lock);
			p.give(cache.loaded[i]);
			p.give(cache.spare[i]);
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

// Blocks are fetched for writing this many takes ahead: the block a thread takes was most often
// last written by another thread, and the task built in it writes it at once.
constexpr uint32_t fetch_ahead = 4;

// Asks for the line in the state a write needs, so that the task's first write does not fetch it
// a second time.
inline void fetch_for_write(const void *p) {
#if defined(__x86_64__)
	// PREFETCHW, which processors without it run as a no-op.
	asm volatile("prefetchw %0" ::"m"(*static_cast<const char *>(p)));
#else
	__builtin_prefetch(p, 1);
#endif
}

void *take_block(magazine &m) {
	void *block = m.blocks[--m.count];
	if (m.count >= fetch_ahead)
		fetch_for_write(m.blocks[m.count - fetch_ahead]);
	return block;
}

// The paths that meet the shared pool, kept out of the short ones below.
[[gnu::noinline]] void *alloc_slow(int index) {
	size_class_pool &p = pool().classes[index];
	if (cache.closed) {
		std::lock_guard<spin_lock> guard(p.lock);
		if (free_block *block = p.loose) {
			p.loose = block->next;
			return block;
		}
		// A whole block even from the heap: it joins the pool when it is released.
		return std::malloc(p.block_size);
	}
	(void)&flusher; // registers the hand-back at thread end
	magazine *&loaded = cache.loaded[index];
	magazine *&spare = cache.spare[index];
	if (spare && spare->count != 0) {
		std::swap(loaded, spare);
	} else {
		std::lock_guard<spin_lock> guard(p.lock);
		p.refill(loaded);
	}
	if (!loaded || loaded->count == 0)
		return std::malloc(p.block_size);
	// The addresses were most often written by another thread too.
	for (uint32_t i = 0; i < loaded->count; i += 64 / sizeof(void *))
		__builtin_prefetch(&loaded->blocks[i]);
	for (uint32_t i = 1; i <= fetch_ahead && i <= loaded->count; ++i)
		fetch_for_write(loaded->blocks[loaded->count - i]);
	return take_block(*loaded);
}

[[gnu::noinline]] void free_slow(free_block *block, int index) {
	size_class_pool &p = pool().classes[index];
	if (cache.closed) {
		std::lock_guard<spin_lock> guard(p.lock);
		block->next = p.loose;
		p.loose = block;
		return;
	}
	(void)&flusher;
	magazine *&loaded = cache.loaded[index];
	magazine *&spare = cache.spare[index];
	if (loaded && loaded->count == batch) {
		if (spare && spare->count != 0) {
			std::lock_guard<spin_lock> guard(p.lock);
			p.give(spare);
			spare = p.take_empty();
		}
		std::swap(loaded, spare);
	}
	if (!loaded) {
		std::lock_guard<spin_lock> guard(p.lock);
		loaded = p.take_empty();
		if (!loaded) {
			block->next = p.loose;
			p.loose = block;
			return;
		}
	}
	loaded->blocks[loaded->count++] = block;
}

} // namespace

void *task_pool_alloc(size_t size) {
	const int index = class_of(size);
	if (index < 0)
		return std::malloc(size);
	// A thread whose cache is closed has nothing loaded, so it takes the slow path.
	magazine *loaded = cache.loaded[index];
	if (!loaded || loaded->count == 0)
		return alloc_slow(index);
	return take_block(*loaded);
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
	// No magazine may mean the first block this thread keeps (which registers its hand-back) or a
	// closed cache; a full one spills.
	magazine *loaded = cache.loaded[index];
	if (!loaded || loaded->count == batch) {
		free_slow(block, index);
		return;
	}
	loaded->blocks[loaded->count++] = block;
}

} // namespace vx
