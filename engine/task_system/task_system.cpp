#include "engine/task_system/task_system.h"

#include "engine/task_system/task_system_internals.h"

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

namespace task_system_internal {
constinit thread_local thread_context context;
} // namespace task_system_internal

namespace {

std::atomic<task_system *> process_task_system{nullptr};

} // namespace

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
	// Only a thread that runs this system's tasks has a stash: others do not pay for the call.
	if (!set && affinity == any_task_worker &&
	    ((context.system == this && context.stash && queue_in_stash(t, priority)) || queue_in_intake(t, priority)))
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
	const bool released = release_lone_task(t, done);
	held_lock held(lock);
	if (released)
		finish_released_locked(done);
	else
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
	done.due = true;
	done.t = t;
	// Kept apart from the task, which another thread may queue again (with another set) from now on.
	done.set = t->set;
	// Only the waits this can end are woken: on a task, or for all tasks.
	done.wake = ((left == 0 && task_waits.load() > 0) || (all_waits > 0 && all_done_locked(running_in_wait_all))) &&
	            wake_waiters_locked();
}

// A task held by the system alone is released (with what it captured) before it stops counting as
// running: a thread that waits for all tasks, or for the task's set, never returns while a finished
// task still holds objects. Nobody can wait for such a task or park work behind it any more, so its
// pending count has no reader left. Its set is held in `done` meanwhile, since the task's own hold
// on it goes with the task. Runs without the lock, since releasing a task may queue others.
bool task_system::release_lone_task(task *t, finished &done) {
	if (t->get_refcount() != 1 || (t->pending.load(std::memory_order_relaxed) & pending_dependents))
		return false;
	t->pending.store(0, std::memory_order_relaxed);
	done.set = t->set;
	t->remove_ref();
	return true;
}

// The finish of a task that release_lone_task released.
void task_system::finish_released_locked(finished &done) {
	--running;
	done.due = true;
	done.wake = all_waits > 0 && all_done_locked(running_in_wait_all) && wake_waiters_locked();
}

void task_system::after_finish(finished &done) {
	done.due = false;
	for (worker *sleeper : done.wake_workers)
		wake_after_unlock(sleeper);
	done.wake_workers.clear();
	if (done.wake)
		done_cv.notify_all();
	run_all(done.run_now);
	done.run_now.clear();
	// The task lets go of what it captured before its set can complete.
	if (done.t)
		done.t->remove_ref();
	done.t = nullptr;
	if (done.set)
		complete_set(done.set.get());
	done.set.reset();
}

bool task_system::is_pending(task *t) {
	held_lock held(lock);
	return t && (t->pending.load() & pending_count) != 0;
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
		if (done.due) {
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
			} else if (work_arrives_soon(w, held)) {
				continue;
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
		const bool released = release_lone_task(t, done);
		held.lock();
		// With its own queue and stash empty and while running, this worker takes a shared task next.
		done.taker = w.own.empty() && w.state.load() == worker::run_state::running && w.local.waiting() == 0;
		if (released)
			finish_released_locked(done);
		else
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

// A worker that runs out of work looks for more a short while without the lock before it goes
// idle: a thread that queues many small tasks one after another keeps it busy, instead of paying,
// whenever the worker catches up, the lock and a wake-up for its next task while the worker pays a
// fence and a sleep. The lock is held again on return; true when work showed meanwhile.
// Only a change counts: what shows already (work this worker could not take, a slot being filled)
// is left to the idle path, as before. A stop request or a task bound to this worker that comes
// while the lock is let go must be seen before the worker goes idle: neither wakes a worker that
// is not idle.
bool task_system::work_arrives_soon(worker &w, held_lock &held) {
	auto shows = [&] {
		return intake_pending() || shared_top.load(std::memory_order_relaxed) != no_shared_task ||
		       w.local.own_queued.load(std::memory_order_relaxed) != 0 ||
		       w.state.load(std::memory_order_relaxed) != worker::run_state::running;
	};
	if (shows())
		return false;
	held.unlock();
	bool seen = false;
	for (uint32_t look = 0; look < idle_spin_looks && !seen; ++look) {
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#endif
		seen = shows();
	}
	held.lock();
	// Whatever came between the last look and the lock is seen here, under the lock: from now on
	// the idle path's own protocol holds.
	return seen || shows();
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
