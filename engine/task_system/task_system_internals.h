#pragma once

// The task system's inner parts, shared by its files: what each thread is doing for it, the stashes
// and the workers. Only the task system's own files include this.

#include "engine/foundation/format.h"
#include "engine/foundation/thread.h"
#include "engine/task_system/asymmetric_fence.h"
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
//
// The owner takes the oldest tasks of the ring a few at a time (a claim: the head moves past them
// under the lock) and then runs them one by one without any interlocked step. A claim that the owner
// does not run to its end goes back to the front of the ring before the owner takes anything else
// under the lock, so the ring keeps its order. A thread about to sleep while the ring is empty takes
// back what the owner has not begun to run of its claim (the owner's task may be blocked on that very
// thread): it announces that, and a heavy fence makes the owner either see the announcement before
// it takes a claimed task or have shown which task it takes.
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
	// The owner's claim: ring positions [claim_next, claim_end), which lie before the head. The owner
	// moves claim_next; claim_end changes under the lock. `claimed` tells the others how many tasks
	// the claim holds (never fewer), `taking` the position the owner is taking now, and `revoking`
	// is odd while another thread takes the claim back.
	std::atomic<uint32_t> claim_next{0};
	std::atomic<uint32_t> claim_end{0};
	std::atomic<uint32_t> claimed{0};
	std::atomic<uint32_t> taking{~0u};
	std::atomic<uint32_t> revoking{0};
	static constexpr uint32_t max_claim = 16;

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
		if (end - first_in_use() >= capacity && !grow())
			return false;
		slots[end & (capacity - 1)] = t;
		tail.store(end + 1, std::memory_order_release);
		return true;
	}

	// Owner only: the oldest ring position whose slot still holds a task that has not left for its run.
	uint32_t first_in_use() const {
		const uint32_t next = claim_next.load(std::memory_order_relaxed);
		// The head, moved back by a thread that took the claim back, is seen with the claim's new end.
		return next != claim_end.load(std::memory_order_acquire) ? next : head.load(std::memory_order_acquire);
	}

	// Owner only: room for `count` more tasks of the default priority without growing.
	bool reserve(uint32_t count) {
		while (capacity - (tail.load(std::memory_order_relaxed) - first_in_use()) < count)
			if (!grow())
				return false;
		return true;
	}

	// Owner only: under the lock, so that no taker reads the slots meanwhile.
	bool grow() {
		lock.lock();
		const uint32_t first = first_in_use();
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

	// Owner only, under the lock: up to max_claim of the ring's oldest tasks, at most half of them
	// when there are several, so that thieves still find work. Counted in `claimed` before the head
	// passes them, so that no reader misses them.
	void claim_locked() {
		const uint32_t first = head.load(std::memory_order_relaxed);
		const uint32_t ready = tail.load(std::memory_order_relaxed) - first;
		const uint32_t count = std::min(max_claim, ready > 1 ? ready / 2 : ready);
		if (count == 0)
			return;
		taking.store(first - 1, std::memory_order_relaxed);
		claim_next.store(first, std::memory_order_relaxed);
		claim_end.store(first + count, std::memory_order_relaxed);
		claimed.store(count, std::memory_order_release);
		head.store(first + count, std::memory_order_release);
	}

	// Owner only: the next claimed task, or null when there is none or another thread is taking the
	// claim back (the caller then takes the lock, which settles it).
	task *take_claimed() {
		const uint32_t round = revoking.load(std::memory_order_acquire);
		const uint32_t next = claim_next.load(std::memory_order_relaxed);
		const uint32_t end = claim_end.load(std::memory_order_acquire);
		if (next == end || (round & 1) != 0)
			return nullptr;
		taking.store(next, std::memory_order_relaxed);
		light_fence();
		if (revoking.load(std::memory_order_relaxed) != round)
			return nullptr;
		task *t = slots[next & (capacity - 1)];
		claim_next.store(next + 1, std::memory_order_relaxed);
		claimed.store(end - (next + 1), std::memory_order_release);
		// Fetched while this one runs, as take_ring_slot does.
		if (next + 1 != end)
			__builtin_prefetch(slots[(next + 1) & (capacity - 1)], 1);
		if (end - (next + 1) > prefetch_distance)
			__builtin_prefetch(slots[(next + 1 + prefetch_distance) & (capacity - 1)], 1);
		return t;
	}

	// Under the lock: claim positions [from, claim_end) go back before the head, and the claim ends
	// at `from`. Thieves have emptied the slots between the claim and the head (if any), so there is
	// room right before it. The head moves back before the claim's end and `claimed` drop, so that no
	// reader misses the tasks.
	void return_claimed_locked(uint32_t from) {
		const uint32_t end = claim_end.load(std::memory_order_relaxed);
		const uint32_t count = end - from;
		const uint32_t first = head.load(std::memory_order_relaxed);
		const uint32_t mask = capacity - 1;
		// Backwards: the slots moved to lie at or after those they come from.
		for (uint32_t i = count; i-- > 0;)
			slots[(first - count + i) & mask] = slots[(from + i) & mask];
		head.store(first - count, std::memory_order_release);
		claim_end.store(from, std::memory_order_release);
	}

	// Owner only, under the lock: what is left of the claim goes back to the ring.
	void unclaim_locked() {
		const uint32_t next = claim_next.load(std::memory_order_relaxed);
		if (next != claim_end.load(std::memory_order_relaxed))
			return_claimed_locked(next);
		if (claimed.load(std::memory_order_relaxed) != 0)
			claimed.store(0, std::memory_order_release);
	}

	// Under the lock, by a thread that is not the owner and found the ring empty: the claimed tasks
	// that the owner has not begun to take go back to the ring. True when there were some.
	bool revoke_locked() {
		if (claimed.load(std::memory_order_acquire) == 0)
			return false;
		const uint32_t round = revoking.load(std::memory_order_relaxed);
		revoking.store(round + 1);
		heavy_fence();
		// From here the owner takes no claimed task that it has not shown in `taking`.
		const uint32_t next = claim_next.load(std::memory_order_acquire);
		const uint32_t from = next + (taking.load(std::memory_order_acquire) == next ? 1 : 0);
		const bool some = int32_t(claim_end.load(std::memory_order_relaxed) - from) > 0;
		if (some)
			return_claimed_locked(from);
		revoking.store(round + 2, std::memory_order_release);
		return some;
	}

	// Exact for the owner; a moment old for others, but never below the truth of some moment while
	// the read lasts: a claim counts its tasks before the head passes them, and one that goes back
	// moves the head back before it stops counting them, so `claimed` is read on both sides of the
	// head.
	uint32_t waiting() const {
		const uint32_t claimed_before = claimed.load(std::memory_order_acquire);
		const uint32_t first = head.load(std::memory_order_acquire);
		const uint32_t claimed_after = claimed.load(std::memory_order_acquire);
		return tail.load(std::memory_order_acquire) - first + others_live.load(std::memory_order_acquire) +
		       std::max(claimed_before, claimed_after);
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
