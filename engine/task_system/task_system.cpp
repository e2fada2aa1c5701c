#include "engine/task_system/task_system.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/thread.h"
#include "engine/task_system/asymmetric_fence.h"
#include "engine/task_system/spin_lock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <pthread.h>

namespace vx {

namespace {

// What the calling thread is doing for which task system: the worker it is, and how many tasks it
// is running (nested runs included).
struct thread_context {
	task_system *system = nullptr;
	void *worker = nullptr;
	uint32_t depth = 0;
	void *stash = nullptr; // the stash that its tasks' tasks go to, if any
};
thread_local thread_context context;

std::atomic<task_system *> process_task_system{nullptr};

} // namespace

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

// The lock is held only for short bookkeeping, by threads that keep running: a thread that finds it
// taken spins a little before it sleeps, instead of paying for a sleep and a wake-up every time.
task_system::task_system() {
	pthread_mutexattr_t kind;
	pthread_mutexattr_init(&kind);
	pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ADAPTIVE_NP);
	pthread_mutex_init(lock.native_handle(), &kind);
	pthread_mutexattr_destroy(&kind);
	for (uint32_t i = 0; i < intake_size; ++i)
		intake_slots[i].turn.store(i, std::memory_order_relaxed);
}

task_system::~task_system() {
	DeleteWorkers();
	// Parked tasks wait for work that can no longer come: release them unrun.
	std::vector<task *> dropped;
	std::vector<task_set *> sets;
	{
		held_lock held(lock);
		sets.swap(active_sets);
	}
	for (task_set *set : sets) {
		for (task_set::parked_task &record : set->parked)
			dropped.push_back(record.waiting);
		set->parked.clear();
		set->parents.clear();
		set->active_slot = -1;
	}
	// Tasks parked after a dropped task are dropped too (a list, not recursion: chains can be long).
	for (size_t i = 0; i < dropped.size(); ++i) {
		std::vector<task_dependent> *dependents = dropped[i]->dependents;
		if (!dependents)
			continue;
		dropped[i]->dependents = nullptr;
		for (const task_dependent &record : *dependents)
			dropped.push_back(record.waiting);
		delete dependents;
	}
	for (task *t : dropped)
		t->remove_ref();
	for (task_set *set : sets)
		set->remove_ref();
}

void task_system::run_call_inline(stored_call *call) {
	call->Run();
	delete call;
}

// Clamped on the full value, before it is cut to a byte, so that 300 does not become 44.
task_affinity task_system::clamp_affinity_locked(int affinity) const {
	if (worker_count != 0 && affinity != any_task_worker && static_cast<uint32_t>(affinity) >= worker_count)
		return static_cast<task_affinity>(worker_count - 1);
	return static_cast<task_affinity>(affinity);
}

void task_system::add_to_set_locked(task_set *set) {
	if (set->active_slot < 0) {
		set->active_slot = static_cast<int32_t>(active_sets.size());
		active_sets.push_back(set);
		set->add_ref();
	}
	set->count.fetch_add(1);
}

void task_system::prepare_locked(task *t, task_set *set, int affinity, int priority) {
	t->affinity = clamp_affinity_locked(affinity);
	t->priority = static_cast<task_priority>(priority);
	if (t->set != set) {
		if (set)
			set->add_ref();
		if (t->set)
			t->set->remove_ref();
		t->set = set;
	}
	if (set)
		add_to_set_locked(set);
}

// Puts a prepared task where a thread will take it. True when it must run on the calling thread
// once the lock is released (no workers, or bound to the calling worker): it then counts as running.
bool task_system::place_locked(task *t, worker **deferred_wake, bool caller_takes) {
	worker *bound = worker_count != 0 && t->affinity != any_task_worker ? &workers[t->affinity] : nullptr;
	// A worker that has stopped takes no more work: what is bound to it goes where any thread finds it.
	if (bound && bound->state.load() == worker::run_state::stopped)
		bound = nullptr;
	if (worker_count != 0 && (!bound || context.worker != bound)) {
		worker *sleeper = nullptr;
		bool placed = false;
		if (!bound) {
			task_queue::place where;
			if (shared_queue.push(t, &where)) {
				if (t->priority > shared_top.load(std::memory_order_relaxed))
					shared_top.store(t->priority, std::memory_order_relaxed);
				if (t->set)
					note_shared_place_locked(t->set, where);
				placed = true;
				if (caller_takes) {
					// The calling worker takes it (or another shared task) next.
				} else if (!idle.empty()) {
					// One worker is woken at a time: each one woken wakes the next when it finds
					// more shared work than it takes, so that the queuing thread seldom pays for it.
					if (rousing == 0)
						sleeper = rouse_locked();
				} else if ((waiting_workers > 0 || helpers_asleep.load() > 0) && wake_waiters_locked()) {
					// No worker is free and some threads wait: they run it. (Workers that run tasks
					// take it once they are done.)
					done_cv.notify_all();
				}
			}
		} else if (bound->own.push(t)) {
			placed = true;
			std::atomic<uint32_t> &stamp = bound_stamps[bound->index];
			stamp.store(stamp.load(std::memory_order_relaxed) + 1, std::memory_order_release);
			bound->local.own_queued.store(bound->own.size(), std::memory_order_relaxed);
			if (bound->idle_slot >= 0) {
				forget_idle_locked(*bound);
				sleeper = bound;
			} else if (bound->waits > 0 && wake_waiters_locked()) {
				done_cv.notify_all();
			}
		}
		if (placed) {
			++queued;
			if (sleeper) {
				if (deferred_wake) {
					// Woken by the caller once the lock is released, so that the worker does not
					// wake up only to block on it; the workers are kept until that is done.
					waking.fetch_add(1);
					*deferred_wake = sleeper;
				} else {
					sleeper->wake.notify_one();
				}
			}
			return false;
		}
	}
	++running;
	return true;
}

task_system::worker *task_system::rouse_locked() {
	worker *sleeper = idle.back();
	idle.pop_back();
	note_hungry_locked();
	sleeper->idle_slot = -1;
	sleeper->roused = true;
	++rousing;
	return sleeper;
}

void task_system::wake_after_unlock(worker *sleeper) {
	if (!sleeper)
		return;
	sleeper->wake.notify_one();
	waking.fetch_sub(1);
}

void task_system::wake_chained(worker &w) {
	wake_after_unlock(w.chained);
	w.chained = nullptr;
}

void task_system::forget_idle_locked(worker &w) {
	worker *last = idle.back();
	idle[w.idle_slot] = last;
	last->idle_slot = w.idle_slot;
	idle.pop_back();
	w.idle_slot = -1;
	note_hungry_locked();
}

// Stored only when it changes, so that the threads that read it keep their copy.
void task_system::note_hungry_locked() {
	const int32_t now = static_cast<int32_t>(idle.size()) + waiting_workers;
	if (hungry.load(std::memory_order_relaxed) != now)
		hungry.store(now);
}

void task_system::note_shared_top_locked() {
	const int32_t now = shared_queue.top_priority(no_shared_task);
	if (shared_top.load(std::memory_order_relaxed) != now)
		shared_top.store(now, std::memory_order_relaxed);
}

// True when the sleeping waiters must be woken (by the caller, with or without the lock): not when
// a wake-up is on its way to them already.
bool task_system::wake_waiters_locked() {
	if (done_waiters == 0 || waiters_woken)
		return false;
	waiters_woken = true;
	return true;
}

void task_system::wake_locked(worker &w) {
	if (w.idle_slot < 0)
		return;
	forget_idle_locked(w);
	w.wake.notify_one();
}

void task_system::run_all(std::vector<task *> &tasks) {
	for (task *t : tasks)
		run(t);
}

// A task that is not pending has nobody else changing its count, so it needs no interlocked step.
inline void task_system::count_pending(task *t) {
	const int32_t seen = t->pending.load(std::memory_order_relaxed);
	if (seen == 0)
		t->pending.store(1, std::memory_order_relaxed);
	else
		t->pending.fetch_add(1);
}

// The common start of every queuing call: a null task is refused (no lock returned); any other is
// referenced and counted pending, and the lock comes back held.
task_system::held_lock task_system::admit(task *t) {
	if (!t) {
		VX_ASSERT(t != nullptr);
		return {};
	}
	t->add_first_ref();
	held_lock held(lock);
	count_pending(t);
	return held;
}

// The common end of every queuing call: the lock is held on entry and released on return. Tasks
// queued without the lock go first, so that one thread's tasks keep their order.
void task_system::queue_now(held_lock &held, task *t, task_set *set, int affinity, int priority,
                            std::vector<task *> &spilled) {
	take_intake_locked(spilled);
	prepare_locked(t, set, affinity, priority);
	worker *sleeper = nullptr;
	const bool now = place_locked(t, &sleeper);
	held.unlock();
	wake_after_unlock(sleeper);
	run_all(spilled);
	if (now)
		run(t);
}

void task_system::queue_now(held_lock &held, task *t, task_set *set, int affinity, int priority) {
	std::vector<task *> spilled;
	queue_now(held, t, set, affinity, priority, spilled);
}

void task_system::queue(task *t, task_set *set, int affinity, int priority) {
	if (!set && affinity == any_task_worker && (queue_in_stash(t, priority) || queue_in_intake(t, priority)))
		return;
	held_lock held = admit(t);
	if (!held)
		return;
	queue_now(held, t, set, affinity, priority);
}

// One interlocked step, no lock, while every worker is busy and no waiting thread sleeps: the first
// thread that takes work under the lock moves the task on. Only tasks of the default priority come
// this way, so that the lock-free path needs no order of its own.
bool task_system::queue_in_intake(task *t, int priority) {
	if (!t || t->set || priority != default_task_priority || hungry.load() != 0 || helpers_asleep.load() != 0 ||
	    !intake_open.load())
		return false;
	// A slot is free for ticket n when its turn reads n; it reads n + 1 once filled, and n + size once
	// emptied, for the ticket of the next round.
	uint32_t ticket = intake_tail.load(std::memory_order_relaxed);
	for (;;) {
		const uint32_t turn = intake_slots[ticket % intake_size].turn.load(std::memory_order_acquire);
		if (turn == ticket) {
			if (intake_tail.compare_exchange_weak(ticket, ticket + 1))
				break;
		} else if (int32_t(turn - ticket) < 0) {
			return false; // full, with the task of one round before: the lock takes it
		} else {
			ticket = intake_tail.load(std::memory_order_relaxed);
		}
	}
	t->add_first_ref();
	count_pending(t);
	t->affinity = any_task_worker;
	t->priority = default_task_priority;
	intake_slot &slot = intake_slots[ticket % intake_size];
	slot.t = t;
	slot.turn.store(ticket + 1, std::memory_order_release);
	// After the task, so that a stash loop never sees the intake without it once it is there.
	if (intake_top.load(std::memory_order_relaxed) < default_task_priority)
		intake_top.store(default_task_priority, std::memory_order_relaxed);
	// A thread that has begun to idle, sleep or stop since the first look may not have seen the
	// task: the lock settles it.
	if (hungry.load() != 0 || helpers_asleep.load() != 0 || !intake_open.load()) {
		std::vector<task *> spilled;
		held_lock held(lock);
		take_intake_locked(spilled);
		held.unlock();
		run_all(spilled);
	}
	return true;
}

// Moves the tasks queued without the lock into the shared queue, oldest first, and wakes a thread for
// them. Those that find no worker left go to `spilled`, counted as running: the caller runs them. A
// slot that is taken but not yet filled stops the move; its thread settles it.
void task_system::take_intake_locked(std::vector<task *> &spilled) {
	uint32_t head = intake_head.load(std::memory_order_relaxed);
	if (intake_tail.load() == head)
		return;
	// Before the tasks are taken (and seen by all first), so that one queued after them raises it
	// again.
	if (intake_top.load(std::memory_order_relaxed) != no_shared_task)
		intake_top.store(no_shared_task);
	bool moved = false;
	for (;; ++head) {
		intake_slot &slot = intake_slots[head % intake_size];
		if (slot.turn.load(std::memory_order_acquire) != head + 1)
			break;
		task *t = slot.t;
		if (worker_count == 0) {
			spilled.push_back(t);
			++running;
		} else if (shared_queue.push_at(t, default_task_priority)) {
			++queued;
			moved = true;
		} else {
			break; // no room now: it waits for the next look
		}
		slot.turn.store(head + intake_size, std::memory_order_release);
	}
	intake_head.store(head, std::memory_order_release);
	if (intake_tail.load() != head)
		intake_top.store(default_task_priority, std::memory_order_relaxed);
	if (!moved)
		return;
	note_shared_top_locked();
	if (!idle.empty()) {
		if (rousing == 0)
			rouse_locked()->wake.notify_one();
	} else if ((waiting_workers > 0 || helpers_asleep.load() > 0) && wake_waiters_locked()) {
		done_cv.notify_all();
	}
}

// True while a task queued without the lock has not reached the shared queue.
bool task_system::intake_pending() const { return intake_tail.load() != intake_head.load(std::memory_order_relaxed); }

int32_t task_system::top_waiting_priority() const {
	return std::max(shared_top.load(std::memory_order_relaxed), intake_top.load(std::memory_order_relaxed));
}

void task_system::queue(task *t, task_set *after_set, task_set *set, int affinity, int priority) {
	held_lock held = admit(t);
	if (!held)
		return;
	if (after_set && after_set->active_slot >= 0) {
		after_set->parked.push_back({shared_ptr<task_set>(set), affinity, priority, t});
		return;
	}
	queue_now(held, t, set, affinity, priority);
}

void task_system::queue_after(task *t, task *after, int affinity, int priority) {
	held_lock held = admit(t);
	if (!held)
		return;
	// `after` may wait among the tasks queued without the lock, where its link shares the room of
	// its dependents.
	std::vector<task *> spilled;
	take_intake_locked(spilled);
	// Marked before it is read, so that a worker that finishes `after` without the lock sees it has
	// dependents to release.
	int32_t seen = after ? after->pending.load() : 0;
	while ((seen & pending_count) != 0 && !after->pending.compare_exchange_weak(seen, seen | pending_dependents)) {
	}
	if (after && (seen & pending_count) != 0) {
		if (!after->dependents)
			after->dependents = new (std::nothrow) std::vector<task_dependent>;
		if (after->dependents) {
			after->dependents->push_back({t, affinity, priority});
			held.unlock();
			run_all(spilled);
			return;
		}
		error("Failed to park a task after another: it is queued at once");
	}
	queue_now(held, t, after ? after->set : nullptr, affinity, priority, spilled);
}

void task_system::link_sets(task_set *child, task_set *parent) {
	if (!child || !parent)
		return;
	if (child == parent) {
		error("A task set cannot wait for itself");
		return;
	}
	held_lock held(lock);
	if (child->completed && child->active_slot < 0)
		return;
	add_to_set_locked(parent);
	child->parents.push_back(parent);
}

void task_system::add_to_set(task_set *set) {
	if (!set)
		return;
	held_lock held(lock);
	add_to_set_locked(set);
}

int32_t task_system::complete_set(task_set *set) {
	if (!set)
		return 0;
	// A unit that was never counted in would leave the count below 0 and the set pending for ever.
	int32_t before = set->count.load();
	do {
		if (before <= 0) {
			error("A task set was completed more often than work was counted into it");
			return before;
		}
	} while (!set->count.compare_exchange_weak(before, before - 1));
	if (before != 1)
		return before - 1;
	std::vector<task *> run_now;
	std::vector<task_set *> parents;
	held_lock held(lock);
	// Completed by a racing caller already, or counted up again since the decrement.
	if (set->active_slot < 0 || set->count.load() != 0)
		return set->count.load();
	for (task_set::parked_task &record : set->parked) {
		prepare_locked(record.waiting, record.set.get(), record.affinity, record.priority);
		if (place_locked(record.waiting))
			run_now.push_back(record.waiting);
	}
	set->parked.clear();
	// Parked tasks that count towards this very set keep it pending.
	if (set->count.load() != 0) {
		held.unlock();
		run_all(run_now);
		return set->count.load();
	}
	parents.swap(set->parents);
	task_set *last = active_sets.back();
	active_sets[set->active_slot] = last;
	last->active_slot = set->active_slot;
	active_sets.pop_back();
	set->active_slot = -1;
	set->completed = true;
	const bool wake = wake_waiters_locked();
	held.unlock();
	if (wake)
		done_cv.notify_all();
	run_all(run_now);
	for (task_set *parent : parents)
		complete_set(parent);
	set->remove_ref();
	return 0;
}

// The workers to wake are woken once the lock is released, so that they do not wake up only to
// block on it.
void task_system::release_dependents_locked(task *t, finished &done) {
	std::vector<task_dependent> *dependents = t->dependents;
	t->dependents = nullptr;
	t->pending.fetch_and(~pending_dependents);
	for (const task_dependent &record : *dependents) {
		prepare_locked(record.waiting, t->set, record.affinity, record.priority);
		worker *sleeper = nullptr;
		const bool shared = record.waiting->affinity == any_task_worker;
		if (place_locked(record.waiting, &sleeper, done.taker && shared))
			done.run_now.push_back(record.waiting);
		if (shared)
			done.taker = false;
		if (sleeper)
			done.wake_workers.push_back(sleeper);
	}
	delete dependents;
}

void task_system::run(task *t) {
	run_body(t);
	finished done;
	held_lock held(lock);
	finish_locked(t, done);
	held.unlock();
	after_finish(done);
}

void task_system::run_body(task *t) {
	const thread_context saved = context;
	if (context.system != this)
		context = {this, nullptr, 0};
	++context.depth;
	t->Run();
	context = saved;
}

void task_system::finish_locked(task *t, finished &done) {
	// Dependents are placed before this task stops counting as running, so that no waiter sees the
	// system empty in between.
	if (t->dependents)
		release_dependents_locked(t, done);
	--running;
	const int32_t left = (t->pending.fetch_sub(1) - 1) & pending_count;
	done.t = t;
	// Kept apart from the task, which another thread may queue again (with another set) from now on.
	done.set = t->set;
	// Only the waits this can end are woken: on a task, or for all tasks.
	done.wake = ((left == 0 && task_waits.load() > 0) || (all_waits > 0 && all_done_locked(running_in_wait_all))) &&
	            wake_waiters_locked();
}

void task_system::after_finish(finished &done) {
	for (worker *sleeper : done.wake_workers)
		wake_after_unlock(sleeper);
	done.wake_workers.clear();
	if (done.wake)
		done_cv.notify_all();
	run_all(done.run_now);
	done.run_now.clear();
	if (done.set)
		complete_set(done.set.get());
	done.set.reset();
	done.t->remove_ref();
	done.t = nullptr;
}

bool task_system::is_pending(task *t) {
	held_lock held(lock);
	return t && (t->pending.load() & pending_count) != 0;
}

void task_system::note_shared_place_locked(task_set *set, const task_queue::place &where) {
	++set->shared_queued;
	set->shared_places.push_back(where);
	// Places of tasks that workers took are dropped now and then, so that they do not pile up.
	if (set->shared_places.size() > 2 * size_t(set->shared_queued) + 16) {
		std::deque<task_queue::place> kept;
		for (const task_queue::place &place : set->shared_places)
			if (shared_queue.holds(place))
				kept.push_back(place);
		set->shared_places.swap(kept);
	}
}

void task_system::left_shared_queue_locked(task *t) {
	task_set *set = t->set;
	if (set && --set->shared_queued == 0)
		set->shared_places.clear();
}

// The earliest queued task of the set, taken out of the shared queue; null when none is left.
task *task_system::take_of_set_locked(task_set *set) {
	while (!set->shared_places.empty()) {
		const task_queue::place where = set->shared_places.front();
		set->shared_places.pop_front();
		if (shared_queue.take(where)) {
			note_shared_top_locked();
			return where.t;
		}
	}
	return nullptr;
}

// One step of a wait: runs one task, and then what it stashed (a streak at a time, so that the wait
// looks at its condition again). `mine` is the calling thread's stash; a thread that has none gets
// one as a guest when it first finds work.
bool task_system::help_locked(task_set *set, held_lock &held, stash *&mine) {
	std::vector<task *> spilled;
	take_intake_locked(spilled);
	if (!spilled.empty()) {
		held.unlock();
		run_all(spilled);
		held.lock();
		return true;
	}
	worker *self = context.system == this ? static_cast<worker *>(context.worker) : nullptr;
	task *t = nullptr;
	if (self && (t = self->own.pop()))
		self->local.own_queued.store(self->own.size(), std::memory_order_relaxed);
	bool from_shared = false;
	if (!t && !shared_queue.empty()) {
		if (set && set->shared_queued > 0)
			t = take_of_set_locked(set);
		if (!t) {
			t = shared_queue.pop();
			note_shared_top_locked();
			from_shared = true;
		}
		left_shared_queue_locked(t);
	}
	if (t) {
		--queued;
		++running;
	} else {
		t = steal_locked(mine);
	}
	if (!t)
		return false;
	if (!mine)
		mine = join_as_guest_locked();
	if (mine && from_shared)
		stash_share_locked(*mine);
	held.unlock();
	run(t);
	const bool stashed = mine && mine->waiting() != 0;
	if (stashed)
		run_stash(*mine, stash_batch);
	held.lock();
	// Stashed tasks finish without the lock: a wait for all tasks that they end is told here.
	if (stashed && all_waits > 0 && all_done_locked(running_in_wait_all) && wake_waiters_locked())
		done_cv.notify_all();
	return true;
}

// A waiting thread that is no worker stashes what its tasks queue, as a worker does, while workers
// run; the stash is registered so that others take from it.
task_system::stash *task_system::join_as_guest_locked() {
	if (worker_count == 0 || (context.system && context.system != this))
		return nullptr;
	stash *guest = new (std::nothrow) stash;
	if (!guest)
		return nullptr;
	guests.push_back(guest);
	if (context.system != this)
		context = {this, nullptr, 0, guest};
	else
		context.stash = guest;
	return guest;
}

// What the guest still holds goes where any thread finds it; what cannot wait (no workers left) is
// handed back to run.
void task_system::leave_as_guest_locked(stash *guest, std::vector<task *> &run_now) {
	for (;;) {
		guest->lock.lock();
		task *t = guest->pop_locked(no_shared_task);
		guest->lock.unlock();
		if (!t)
			break;
		if (place_locked(t))
			run_now.push_back(t);
	}
	guests.erase(std::find(guests.begin(), guests.end(), guest));
	delete guest;
}

template <class Done> void task_system::wait_until_locked(task_set *set, held_lock &held, Done done) {
	// A waiting worker is told when work bound to it arrives.
	worker *self = context.system == this ? static_cast<worker *>(context.worker) : nullptr;
	if (self) {
		++self->waits;
		++waiting_workers;
		note_hungry_locked();
	}
	const thread_context outer = context;
	stash *const inherited = context.system == this ? static_cast<stash *>(context.stash) : nullptr;
	stash *mine = inherited;
	while (!done()) {
		if (help_locked(set, held, mine))
			continue;
		// Announced before the last look, so that work queued from then on wakes it. (Waiting workers
		// count among the hungry ones instead.)
		if (!self)
			helpers_asleep.fetch_add(1);
		heavy_fence();
		const bool helped = help_locked(set, held, mine);
		const bool filling = !helped && intake_pending();
		if (!helped && !filling) {
			++done_waiters;
			// Asleep from here: the next change must wake it.
			waiters_woken = false;
			done_cv.wait(held);
			--done_waiters;
		}
		if (!self)
			helpers_asleep.fetch_sub(1);
		if (filling) {
			// A slot taken and not filled yet: its thread fills it in a moment.
			held.unlock();
			YieldThread();
			held.lock();
		}
	}
	if (mine != inherited) {
		std::vector<task *> run_now;
		leave_as_guest_locked(mine, run_now);
		context = outer;
		if (!run_now.empty()) {
			held.unlock();
			run_all(run_now);
			held.lock();
		}
	}
	if (self) {
		--self->waits;
		--waiting_workers;
		note_hungry_locked();
	}
}

void task_system::wait(task_set *set) {
	if (!set)
		return;
	held_lock held(lock);
	wait_until_locked(set, held, [set] { return set->active_slot < 0; });
}

void task_system::wait(task *t) {
	if (!t)
		return;
	held_lock held(lock);
	++task_waits;
	wait_until_locked(nullptr, held, [t] { return (t->pending.load() & pending_count) == 0; });
	--task_waits;
}

void task_system::WaitAllTasks() {
	const uint32_t own = context.system == this ? context.depth : 0;
	held_lock held(lock);
	running_in_wait_all += own;
	++all_waits;
	if (own && wake_waiters_locked())
		done_cv.notify_all();
	// A caller inside tasks does not wait for tasks that wait here as well (they would wait for each
	// other); any other caller waits for every task.
	wait_until_locked(nullptr, held, [this, own] { return all_done_locked(own ? running_in_wait_all : 0); });
	running_in_wait_all -= own;
	--all_waits;
}

task *task_system::take_locked(worker &w) {
	// A running worker leaves no worker count of 0, so nothing comes back to run here.
	std::vector<task *> spilled;
	take_intake_locked(spilled);
	VX_ASSERT(spilled.empty());
	task *t = w.own.pop();
	if (t) {
		w.local.own_queued.store(w.own.size(), std::memory_order_relaxed);
	} else if (w.state.load() == worker::run_state::running && !shared_queue.empty()) {
		t = shared_queue.pop();
		left_shared_queue_locked(t);
		stash_share_locked(w.local);
		note_shared_top_locked();
		if (!shared_queue.empty() && rousing == 0 && !idle.empty()) {
			w.chained = rouse_locked();
			waking.fetch_add(1);
		}
	}
	if (t) {
		--queued;
		++running;
		return t;
	}
	// Left in the stash when the stash loop gave way to work that another thread took meanwhile.
	return take_from_stash_locked(w.local);
}

// The bookkeeping of a finished task shares one hold of the lock with taking the next task; what
// must run without the lock (waking waiters, completing the set, releasing the task) follows. The
// tasks that a task stashed run next, without the lock.
void task_system::work(worker &w) {
	finished done;
	held_lock held(lock);
	for (;;) {
		task *t = take_locked(w);
		if (done.t) {
			held.unlock();
			wake_chained(w);
			after_finish(done);
			if (!t) {
				held.lock();
				continue;
			}
		} else if (t) {
			held.unlock();
			wake_chained(w);
		}
		if (!t) {
			if (w.state.load() != worker::run_state::running)
				break;
			// Others' stashes first, while it still counts as busy: going idle costs every running
			// thread a fence.
			t = steal_locked(&w.local);
			if (t) {
				held.unlock();
			} else {
				w.idle_slot = static_cast<int32_t>(idle.size());
				idle.push_back(&w);
				note_hungry_locked();
				// Now that queuing threads see this one idle they stash nothing more, nor queue without
				// the lock: what they left there before is looked for once more.
				heavy_fence();
				t = steal_locked(&w.local);
				if (!t && intake_pending()) {
					// A slot taken and not filled yet: its thread fills it in a moment.
					forget_idle_locked(w);
					held.unlock();
					YieldThread();
					held.lock();
					continue;
				}
				if (!t) {
					w.wake.wait(held);
					if (w.idle_slot >= 0)
						forget_idle_locked(w);
					if (w.roused) {
						w.roused = false;
						--rousing;
					}
					continue;
				}
				forget_idle_locked(w);
				held.unlock();
			}
		}
		run_body(t);
		held.lock();
		// With its own queue and stash empty and while running, this worker takes a shared task next.
		done.taker = w.own.empty() && w.state.load() == worker::run_state::running && w.local.waiting() == 0;
		finish_locked(t, done);
		done.taker = false;
		// Only this worker adds to its stash, so it is empty when it reads 0.
		if (w.local.waiting() != 0) {
			held.unlock();
			after_finish(done);
			run_stash(w.local, UINT32_MAX);
			held.lock();
			if (all_waits > 0 && all_done_locked(running_in_wait_all) && wake_waiters_locked())
				done_cv.notify_all();
		}
	}
	// Stopped while the lock is held: from here on, work bound to this worker goes to the shared queue.
	w.state.store(worker::run_state::stopped);
	held.unlock();
}

// A busy thread takes its share of a long shared queue into its stash in one go, so that the workers
// and the queuing threads meet less often on the lock. The stash keeps the tasks' order and gives
// way to later shared tasks of a higher priority; a worker that runs dry takes from it.
void task_system::stash_share_locked(stash &s) {
	if (hungry.load() != 0)
		return;
	const uint32_t share = std::min<uint32_t>(stash_batch, shared_queue.size() / worker_count);
	uint32_t moved = 0;
	for (; moved < share; ++moved) {
		task_priority priority = default_task_priority;
		task *t = shared_queue.pop(priority);
		if (!s.push(t, priority)) {
			// No room in the stash: back to the slot it has just left, which cannot fail.
			[[maybe_unused]] const bool back = shared_queue.push_at(t, priority);
			VX_ASSERT(back);
			break;
		}
		left_shared_queue_locked(t);
	}
	queued -= moved;
	if (moved)
		note_shared_top_locked();
}

bool task_system::queue_in_stash(task *t, int priority) {
	if (!t || context.system != this || !context.stash || t->set || !intake_open.load(std::memory_order_relaxed))
		return false;
	// An idle or waiting worker, or a waiting thread asleep, has looked at the stashes already; the
	// shared queue wakes it.
	if (hungry.load(std::memory_order_relaxed) != 0 || helpers_asleep.load(std::memory_order_relaxed) != 0)
		return false;
	stash &s = *static_cast<stash *>(context.stash);
	t->affinity = any_task_worker;
	t->priority = static_cast<task_priority>(priority);
	t->add_first_ref();
	count_pending(t);
	if (!s.push(t, t->priority)) {
		held_lock held(lock);
		queue_now(held, t, nullptr, any_task_worker, priority);
		return true;
	}
	// A thread that began to idle or sleep since the first look may have missed the task: it is
	// woken. (Such a thread passes the heavy fence between saying so and its last look.)
	light_fence();
	if (hungry.load(std::memory_order_relaxed) != 0 || helpers_asleep.load(std::memory_order_relaxed) != 0) {
		held_lock held(lock);
		if (!idle.empty()) {
			if (rousing == 0)
				rouse_locked()->wake.notify_one();
		} else if (wake_waiters_locked()) {
			done_cv.notify_all();
		}
	}
	return true;
}

// The next stashed task for its owner. Work bound to the thread, and shared work of a higher
// priority, go first; shared work of the same priority gets its turn after every streak of stashed
// tasks, so that tasks that keep queuing tasks do not starve it.
task *task_system::next_in_stash(stash &s, uint32_t streak) {
	const int32_t top = top_waiting_priority();
	if (s.own_queued.load(std::memory_order_relaxed) != 0 || (streak >= stash_batch && top != no_shared_task))
		return nullptr;
	s.lock.lock();
	task *t = s.pop_locked(top);
	s.lock.unlock();
	return t;
}

// Runs stashed tasks until the stash gives way or `limit` have run.
void task_system::run_stash(stash &s, uint32_t limit) {
	// Seen by all before a task leaves the stash, so that waiters never miss it on its way.
	s.active.store(s.active.load(std::memory_order_relaxed) + 1);
	for (uint32_t streak = 0; streak < limit; ++streak) {
		task *t = next_in_stash(s, streak);
		if (!t)
			break;
		// The thread's own context is in place already.
		++context.depth;
		t->Run();
		--context.depth;
		finish_from_stash(t);
	}
	s.active.store(s.active.load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

// A stashed task counts in its thread's stash load, not in the running tasks: the lock is needed
// only when dependents wait for it, or a waiter for some task.
void task_system::finish_from_stash(task *t) {
	// Held by the system alone, nobody can wait for the task or park work behind it: its pending
	// count has no reader left.
	if (t->get_refcount() == 1 && !(t->pending.load(std::memory_order_relaxed) & pending_dependents)) {
		t->pending.store(0, std::memory_order_relaxed);
		if (task_set *set = t->set)
			complete_set(set);
		t->remove_ref();
		return;
	}
	// Kept apart from the task, which another thread may queue again (with another set) once it is
	// no longer pending.
	shared_ptr<task_set> set = t->set;
	const int32_t before = t->pending.fetch_sub(1);
	const bool last = ((before - 1) & pending_count) == 0;
	if (!(before & pending_dependents) && !(last && task_waits.load() > 0)) {
		if (set)
			complete_set(set.get());
		t->remove_ref();
		return;
	}
	finished done;
	{
		held_lock held(lock);
		if (t->dependents)
			release_dependents_locked(t, done);
		done.wake = last && task_waits.load() > 0 && wake_waiters_locked();
	}
	done.t = t;
	done.set = std::move(set);
	after_finish(done);
}

// A stashed task taken by another thread than its owner, or left over, counts as running from here.
task *task_system::take_from_stash_locked(stash &victim) {
	victim.lock.lock();
	task *t = victim.pop_locked(no_shared_task);
	victim.lock.unlock();
	if (t)
		++running;
	return t;
}

// The first stashed task found, the thief's own stash first, then the workers', then the guests';
// null when every stash is empty. A thief with a stash takes up to half of another's (at most a
// streak) at once, so that two threads do not meet at every task when the tasks are short.
task *task_system::steal_locked(stash *thief) {
	if (thief)
		if (task *t = take_from_stash_locked(*thief))
			return t;
	auto rob = [this, thief](stash &victim) -> task * {
		if (&victim == thief)
			return nullptr;
		// Tasks of the default priority beyond the first, for which the thief has room.
		task *more[stash_batch];
		uint32_t count = 0;
		const uint32_t room = thief && thief->reserve(stash_batch) ? stash_batch : 0;
		victim.lock.lock();
		task *first = victim.pop_locked(no_shared_task);
		const uint32_t want = std::min(room, victim.waiting() / 2);
		while (first && count < want && (more[count] = victim.pop_default_locked()))
			++count;
		victim.lock.unlock();
		if (!first)
			return nullptr;
		++running;
		for (uint32_t i = 0; i < count; ++i) {
			[[maybe_unused]] const bool pushed = thief->push(more[i], default_task_priority);
			VX_ASSERT(pushed);
		}
		return first;
	};
	for (uint32_t i = 0; i < worker_count; ++i)
		if (task *t = rob(workers[i].local))
			return t;
	for (stash *guest : guests)
		if (task *t = rob(*guest))
			return t;
	return nullptr;
}

uint32_t task_system::stashed_locked() const {
	uint32_t total = 0;
	for (uint32_t i = 0; i < worker_count; ++i)
		total += workers[i].local.load();
	for (const stash *guest : guests)
		total += guest->load();
	return total;
}

// No task queued, stashed or running, but `own` tasks that wait for all tasks.
bool task_system::all_done_locked(uint32_t own) const {
	return queued == 0 && !intake_pending() && running <= own && running + stashed_locked() <= own;
}

void task_system::CreateWorkers() { CreateWorkers(static_cast<int>(get_system_thread_count())); }

void task_system::CreateWorkers(int count) {
	if (count < 1)
		return;
	if (count > max_task_workers) {
		debug(format("Task workers capped at %1 (%2 asked)").arg(max_task_workers).arg(count).c_str());
		count = max_task_workers;
	}
	std::lock_guard<std::mutex> changing(workers_change);
	{
		held_lock held(lock);
		if (worker_count != 0)
			return;
		workers.reset(new (std::nothrow) worker[count]);
		if (!workers) {
			error(format("Failed to create %1 task workers").arg(count).c_str());
			return;
		}
		idle.reserve(count);
		for (int i = 0; i < count; ++i) {
			workers[i].owner = this;
			workers[i].index = static_cast<uint32_t>(i);
			workers[i].state.store(worker::run_state::running);
		}
		worker_count = static_cast<uint32_t>(count);
		live_workers.store(worker_count);
		intake_open.store(true);
	}
	for (int i = 0; i < count; ++i) {
		if (!workers[i].Start()) {
			error(format("Failed to start task worker #%1").arg(i).c_str());
			stop_workers();
			return;
		}
	}
}

void task_system::DeleteWorkers() {
	if (context.system == this && context.worker) {
		error("DeleteWorkers cannot run on a task worker");
		return;
	}
	std::lock_guard<std::mutex> changing(workers_change);
	stop_workers();
}

void task_system::stop_workers() {
	uint32_t count = 0;
	{
		held_lock held(lock);
		count = worker_count;
		// Threads that queue without the lock look at this after they have queued: from here on,
		// they settle what they queued under the lock.
		intake_open.store(false);
		for (uint32_t i = 0; i < count; ++i) {
			workers[i].state.store(worker::run_state::stop_requested);
			wake_locked(workers[i]);
		}
	}
	if (count == 0)
		return;
	for (uint32_t i = 0; i < count; ++i)
		workers[i].Join();

	std::vector<task *> leftovers;
	std::unique_ptr<worker[]> stopped;
	{
		held_lock held(lock);
		// Tasks that reached a worker's queue after it had drained it, then those for any worker
		// (with those queued without the lock, which the worker count still sends there).
		for (uint32_t i = 0; i < count; ++i)
			while (task *t = workers[i].own.pop())
				leftovers.push_back(t);
		take_intake_locked(leftovers);
		while (task *t = shared_queue.pop()) {
			left_shared_queue_locked(t);
			leftovers.push_back(t);
		}
		note_shared_top_locked();
		queued -= static_cast<uint32_t>(leftovers.size());
		running += static_cast<uint32_t>(leftovers.size());
		// Each worker empties its stash before it stops: this only makes sure.
		for (uint32_t i = 0; i < count; ++i)
			while (task *t = take_from_stash_locked(workers[i].local))
				leftovers.push_back(t);
		stopped = std::move(workers);
		worker_count = 0;
		live_workers.store(0);
		idle.clear();
		note_hungry_locked();
		rousing = 0;
	}
	while (waking.load() != 0)
		YieldThread();
	stopped.reset();
	run_all(leftovers);
}

uint32_t task_system::GetWorkerCount() {
	held_lock held(lock);
	return worker_count;
}

uint32_t task_system::GetWorkerQueueLength(int index) {
	held_lock held(lock);
	if (index < 0 || static_cast<uint32_t>(index) >= worker_count)
		return 0;
	return workers[index].own.size();
}

// A running worker of this system keeps the worker count as it is: it is set before the workers
// start and changed only once they have all been joined.
// The worker a task of that affinity is bound to, read without the lock; false for any worker or
// while there are no workers.
bool task_system::bound_worker_unlocked(int affinity, uint32_t &index) const {
	const uint32_t count = live_workers.load();
	if (count == 0 || affinity == any_task_worker)
		return false;
	index = static_cast<uint32_t>(affinity) >= count ? count - 1 : static_cast<uint32_t>(affinity);
	return true;
}

bool task_system::RunsBoundHere(int affinity) const {
	uint32_t index = 0;
	return context.system == this && context.worker && bound_worker_unlocked(affinity, index) &&
	       static_cast<const worker *>(context.worker)->index == index;
}

void task_system::RunBoundWorkAbove(int priority) {
	if (context.system != this || !context.worker)
		return;
	auto *self = static_cast<worker *>(context.worker);
	while (self->local.own_queued.load(std::memory_order_relaxed) != 0) {
		held_lock held(lock);
		if (self->own.top_priority(no_shared_task) <= priority)
			return;
		task *t = self->own.pop();
		self->local.own_queued.store(self->own.size(), std::memory_order_relaxed);
		--queued;
		++running;
		held.unlock();
		run(t);
	}
}

bool task_system::RunsAtOnce(int affinity) const { return live_workers.load() == 0 || RunsBoundHere(affinity); }

bool task_system::GetBoundQueueStamp(int affinity, uint32_t &stamp) const {
	uint32_t index = 0;
	if (!bound_worker_unlocked(affinity, index))
		return false;
	stamp = bound_stamps[index].load(std::memory_order_acquire);
	return true;
}

task_system *GetTaskSystem() { return process_task_system.load(); }
void SetTaskSystem(task_system *system) { process_task_system.store(system); }

} // namespace vx
