#pragma once

// The task system's inner parts, shared by its files: what each thread is doing for it, the stashes
// and the workers. Only the task system's own files include this.

#include "engine/foundation/format.h"
#include "engine/foundation/thread.h"
#include "engine/task_system/spin_lock.h"
#include "engine/task_system/task_system.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>

namespace vx {

namespace task_system_internal {

// What the calling thread is doing for which task system: the worker it is, and how many tasks it
// is running (nested runs included).
struct thread_context {
	task_system *system = nullptr;
	void *worker = nullptr;
	uint32_t depth = 0;
	void *stash = nullptr; // the stash that its tasks' tasks go to, if any
};
extern constinit thread_local thread_context context;

} // namespace task_system_internal

using task_system_internal::context;
using task_system_internal::thread_context;

// Tasks that a thread's tasks queued for any worker: that thread (the owner) runs them without the
// system's lock, and others take them under it when they have nothing else to do. Tasks of the
// default priority wait in a ring that the owner fills without any lock (the slot, then the tail);
// whoever takes from it holds the stash's lock. Other priorities wait in a queue under that lock.
struct task_system::stash {
	spin_lock lock;
	task **slots = nullptr; // replaced by the owner under lock
	uint32_t capacity = 0;  // a power of two
	std::atomic<uint32_t> tail{0};
	std::atomic<uint32_t> head{0};
	task_queue others; // guarded by lock
	std::atomic<uint32_t> others_live{0};
	// Stash loops of the owner in progress: each runs at most one stashed task at a time, which has
	// left the stash and not finished.
	std::atomic<uint32_t> active{0};
	// Tasks bound to the owner, which go first (workers only); read without the system's lock.
	std::atomic<uint32_t> own_queued{0};

	stash() = default;
	stash(const stash &) = delete;
	stash &operator=(const stash &) = delete;
	~stash() { std::free(slots); }

	// Owner only; false when there is no room.
	bool push(task *t, task_priority priority) {
		if (priority != default_task_priority) {
			lock.lock();
			const bool pushed = others.push_at(t, priority);
			others_live.store(others.size(), std::memory_order_release);
			lock.unlock();
			return pushed;
		}
		const uint32_t end = tail.load(std::memory_order_relaxed);
		if (end - head.load(std::memory_order_acquire) >= capacity && !grow())
			return false;
		slots[end & (capacity - 1)] = t;
		tail.store(end + 1, std::memory_order_release);
		return true;
	}

	// Owner only: tasks of the default priority, in order, for which reserve has made room.
	void push_reserved(task *const *tasks, uint32_t count) {
		const uint32_t end = tail.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < count; ++i)
			slots[(end + i) & (capacity - 1)] = tasks[i];
		tail.store(end + count, std::memory_order_release);
	}

	// Owner only: room for `count` more tasks of the default priority without growing.
	bool reserve(uint32_t count) {
		while (capacity - (tail.load(std::memory_order_relaxed) - head.load(std::memory_order_acquire)) < count)
			if (!grow())
				return false;
		return true;
	}

	// Owner only: under the lock, so that no taker reads the slots meanwhile.
	bool grow() {
		lock.lock();
		const uint32_t first = head.load(std::memory_order_relaxed);
		const uint32_t end = tail.load(std::memory_order_relaxed);
		const uint32_t larger = capacity ? capacity * 2 : 64;
		auto **fresh = static_cast<task **>(std::malloc(sizeof(task *) * larger));
		if (fresh) {
			for (uint32_t i = first; i != end; ++i)
				fresh[i & (larger - 1)] = slots[i & (capacity - 1)];
			std::free(slots);
			slots = fresh;
			capacity = larger;
		}
		lock.unlock();
		return fresh != nullptr;
	}

	// Under lock: the first task of at least that priority, or null.
	task *pop_locked(int min_priority, task_priority *priority = nullptr) {
		const int other_top = others.top_priority(no_shared_task);
		const uint32_t first = head.load(std::memory_order_relaxed);
		const bool ring = tail.load(std::memory_order_acquire) != first;
		if (other_top > default_task_priority || (!ring && other_top != no_shared_task)) {
			if (other_top < min_priority)
				return nullptr;
			task_priority popped;
			task *t = others.pop(popped);
			others_live.store(others.size(), std::memory_order_release);
			if (priority)
				*priority = popped;
			return t;
		}
		if (!ring || default_task_priority < min_priority)
			return nullptr;
		task *t = take_ring_slot(first);
		if (priority)
			*priority = default_task_priority;
		return t;
	}

	// Under lock, with the ring not empty. The next tasks are read soon after: they are fetched
	// while this one runs, the next at once and one further ahead, so that its fetch has time to
	// finish when tasks are short.
	task *take_ring_slot(uint32_t first) {
		task *t = slots[first & (capacity - 1)];
		head.store(first + 1, std::memory_order_release);
		const uint32_t left = tail.load(std::memory_order_acquire) - (first + 1);
		if (left > 0)
			__builtin_prefetch(slots[(first + 1) & (capacity - 1)], 1);
		if (left > prefetch_distance)
			__builtin_prefetch(slots[(first + 1 + prefetch_distance) & (capacity - 1)], 1);
		return t;
	}
	static constexpr uint32_t prefetch_distance = 4;

	// Under lock: the first task of the ring, unless others go first.
	task *pop_default_locked() {
		if (others.top_priority(no_shared_task) > default_task_priority)
			return nullptr;
		const uint32_t first = head.load(std::memory_order_relaxed);
		if (tail.load(std::memory_order_acquire) == first)
			return nullptr;
		return take_ring_slot(first);
	}

	// Exact for the owner; a moment old for others.
	uint32_t waiting() const {
		const uint32_t first = head.load(std::memory_order_acquire);
		return tail.load(std::memory_order_acquire) - first + others_live.load(std::memory_order_acquire);
	}

	// For threads that hold the system's lock: waiting and running, never below the truth (a task
	// on its way from the stash to its run is counted by one of the two looks at the loops).
	uint32_t load() const {
		const uint32_t before = active.load();
		const uint32_t now = waiting();
		return now + std::max(before, active.load());
	}
};

class task_system::worker : public thread {
public:
	~worker() override { Join(); }

	task_system *owner = nullptr;
	uint32_t index = 0;
	// Set to stopped under the owner's lock, once the worker takes no more work.
	enum class run_state { stopped, running, stop_requested };
	std::atomic<run_state> state{run_state::stopped};
	// Guarded by the owner's lock.
	task_queue own;
	std::condition_variable wake;
	int32_t idle_slot = -1;
	int32_t waits = 0;         // waits in progress on this worker (they sleep on the owner's done_cv)
	bool roused = false;       // woken for shared work and not yet back at the lock
	worker *chained = nullptr; // to be woken by this worker once it has released the lock
	stash local;

protected:
	void Run() override {
		SetCurrentThreadName(format("Task worker #%1").arg(index).c_str());
		context = {owner, this, 0, &local};
		owner->work(*this);
		context = {};
	}
};

// A task that is not pending has nobody else changing its count, so it needs no interlocked step.
inline void task_system::count_pending(task *t) {
	const int32_t seen = t->pending.load(std::memory_order_relaxed);
	if (seen == 0)
		t->pending.store(1, std::memory_order_relaxed);
	else
		t->pending.fetch_add(1);
}

} // namespace vx
