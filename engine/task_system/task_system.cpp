#include "engine/task_system/task_system.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/thread.h"
#include "engine/task_system/spin_lock.h"

#include <algorithm>
#include <atomic>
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
};
thread_local thread_context context;

std::atomic<task_system *> process_task_system{nullptr};

} // namespace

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
	// Tasks in the own queue, for the stash loop, which reads it without the lock.
	std::atomic<uint32_t> own_queued{0};

	// The stash: tasks that this worker's tasks queued for any worker.
	spin_lock stash_lock;
	task_queue stash; // guarded by stash_lock
	// Stashed tasks plus the stashed task this worker is running: changed under stash_lock, read by
	// waiters under the owner's lock.
	std::atomic<uint32_t> stash_load{0};
	// Stashed tasks this worker has run, changed by it alone: waiters read it to tell a busy system
	// from a stalled one.
	std::atomic<uint64_t> stash_finished{0};

protected:
	void Run() override {
		SetCurrentThreadName(format("Task worker #%1").arg(index).c_str());
		context = {owner, this, 0};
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
				} else if (waiting_workers > 0 && wake_waiters_locked()) {
					// No worker is free and some wait: they run it. (Workers that run tasks take it
					// once they are done; other waiting threads help whenever they are awake.)
					done_cv.notify_all();
				}
			}
		} else if (bound->own.push(t)) {
			placed = true;
			bound->own_queued.store(bound->own.size(), std::memory_order_relaxed);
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

void task_system::note_hungry_locked() { hungry.store(static_cast<int32_t>(idle.size()) + waiting_workers); }

void task_system::note_shared_top_locked() {
	shared_top.store(shared_queue.top_priority(no_shared_task), std::memory_order_relaxed);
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
	t->add_ref();
	held_lock held(lock);
	count_pending(t);
	return held;
}

// The common end of every queuing call: the lock is held on entry and released on return.
void task_system::queue_now(held_lock &held, task *t, task_set *set, int affinity, int priority) {
	prepare_locked(t, set, affinity, priority);
	worker *sleeper = nullptr;
	const bool now = place_locked(t, &sleeper);
	held.unlock();
	wake_after_unlock(sleeper);
	if (now)
		run(t);
}

void task_system::queue(task *t, task_set *set, int affinity, int priority) {
	if (!set && affinity == any_task_worker && queue_in_stash(t, priority))
		return;
	held_lock held = admit(t);
	if (!held)
		return;
	queue_now(held, t, set, affinity, priority);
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
			return;
		}
		error("Failed to park a task after another: it is queued at once");
	}
	queue_now(held, t, after ? after->set : nullptr, affinity, priority);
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
	++finished_count;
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

bool task_system::help_locked(task_set *set, held_lock &held) {
	worker *self = context.system == this ? static_cast<worker *>(context.worker) : nullptr;
	task *t = nullptr;
	if (self && (t = self->own.pop()))
		self->own_queued.store(self->own.size(), std::memory_order_relaxed);
	if (!t && !shared_queue.empty()) {
		if (set && set->shared_queued > 0)
			t = take_of_set_locked(set);
		if (!t) {
			t = shared_queue.pop();
			note_shared_top_locked();
		}
		left_shared_queue_locked(t);
	}
	if (t) {
		--queued;
		++running;
	} else {
		t = steal_locked(self);
	}
	if (!t)
		return false;
	held.unlock();
	run(t);
	held.lock();
	return true;
}

template <class Done>
void task_system::wait_until_locked(task_set *set, held_lock &held, Done done, bool help_when_stalled) {
	// A waiting worker is told when work bound to it arrives.
	worker *self = context.system == this ? static_cast<worker *>(context.worker) : nullptr;
	if (self) {
		++self->waits;
		++waiting_workers;
		note_hungry_locked();
	}
	bool stalled = false;
	while (!done()) {
		const bool defer = help_when_stalled && !stalled && worker_count != 0;
		if (!defer) {
			const uint64_t finished_before = progress_locked();
			if (help_locked(set, held)) {
				// Tasks that the workers finished meanwhile show them moving again: leave it to them.
				if (progress_locked() - finished_before > 1)
					stalled = false;
				continue;
			}
		}
		stalled = false;
		++done_waiters;
		// Asleep from here: the next change must wake it.
		waiters_woken = false;
		if (defer) {
			// The workers are taking the queued work; a thread that joined them would only fight
			// them for the lock. It helps once they have finished nothing for a while (all of them
			// held up, perhaps by something only this thread's help releases). It looks again even
			// when nothing is queued now: a running task may queue work and then wait for it.
			const uint64_t finished_before = progress_locked();
			done_cv.wait_for(held, stall_time);
			stalled = progress_locked() == finished_before;
		} else {
			done_cv.wait(held);
		}
		--done_waiters;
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
	// Outside the workers, the wait leaves the queued tasks to them while they make progress.
	wait_until_locked(
	    nullptr, held, [this, own] { return all_done_locked(own ? running_in_wait_all : 0); },
	    context.system != this || !context.worker);
	running_in_wait_all -= own;
	--all_waits;
}

task *task_system::take_locked(worker &w) {
	task *t = w.own.pop();
	if (t) {
		w.own_queued.store(w.own.size(), std::memory_order_relaxed);
	} else if (w.state.load() == worker::run_state::running && !shared_queue.empty()) {
		t = shared_queue.pop();
		left_shared_queue_locked(t);
		stash_share_locked(w);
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
	return take_from_stash_locked(w);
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
			w.idle_slot = static_cast<int32_t>(idle.size());
			idle.push_back(&w);
			note_hungry_locked();
			// Now that queuing workers see this one idle they stash nothing more: what they stashed
			// before is looked for once more.
			t = steal_locked(&w);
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
		run_body(t);
		held.lock();
		// With its own queue and stash empty and while running, this worker takes a shared task next.
		done.taker = w.own.empty() && w.state.load() == worker::run_state::running &&
		             w.stash_load.load(std::memory_order_relaxed) == 0;
		finish_locked(t, done);
		done.taker = false;
		// Only this worker adds to its stash, so it is empty when it reads 0.
		if (w.stash_load.load(std::memory_order_relaxed) != 0) {
			held.unlock();
			after_finish(done);
			run_stash(w);
			held.lock();
			if (all_waits > 0 && all_done_locked(running_in_wait_all) && wake_waiters_locked())
				done_cv.notify_all();
		}
	}
	// Stopped while the lock is held: from here on, work bound to this worker goes to the shared queue.
	w.state.store(worker::run_state::stopped);
	held.unlock();
}

// A busy worker takes its share of a long shared queue into its stash in one go, so that the
// workers and the queuing threads meet less often on the lock. The stash keeps the tasks' order and
// gives way to later shared tasks of a higher priority; a worker that runs dry takes from it.
void task_system::stash_share_locked(worker &w) {
	if (hungry.load() != 0)
		return;
	const uint32_t share = std::min<uint32_t>(stash_batch, shared_queue.size() / worker_count);
	if (share == 0)
		return;
	w.stash_lock.lock();
	uint32_t moved = 0;
	for (; moved < share; ++moved) {
		task *t = shared_queue.pop();
		if (!w.stash.push(t)) {
			// No room in the stash: back to the slot it has just left, which cannot fail.
			[[maybe_unused]] const bool back = shared_queue.push(t);
			VX_ASSERT(back);
			break;
		}
		left_shared_queue_locked(t);
	}
	w.stash_load.store(w.stash_load.load(std::memory_order_relaxed) + moved, std::memory_order_relaxed);
	w.stash_lock.unlock();
	queued -= moved;
}

bool task_system::queue_in_stash(task *t, int priority) {
	if (!t || context.system != this || !context.worker || t->set)
		return false;
	worker &w = *static_cast<worker *>(context.worker);
	w.stash_lock.lock();
	// An idle or waiting worker has looked at the stashes already; the shared queue wakes it.
	bool stashed = hungry.load() == 0;
	if (stashed) {
		t->affinity = any_task_worker;
		t->priority = static_cast<task_priority>(priority);
		stashed = w.stash.push(t);
	}
	if (stashed) {
		t->add_ref();
		count_pending(t);
		w.stash_load.store(w.stash_load.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
	}
	w.stash_lock.unlock();
	return stashed;
}

// The next stashed task for its owner, once the one it ran (if any) is counted out. Work bound to
// the worker, and shared work of a higher priority, go first; shared work of the same priority gets
// its turn after every streak of stashed tasks, so that tasks that keep queuing tasks do not starve it.
task *task_system::next_in_stash(worker &w, uint32_t streak) {
	w.stash_lock.lock();
	const uint32_t load = w.stash_load.load(std::memory_order_relaxed) - (streak != 0 ? 1 : 0);
	task *t = nullptr;
	const int32_t top = shared_top.load(std::memory_order_relaxed);
	if (w.own_queued.load(std::memory_order_relaxed) == 0 && (streak < stash_batch || top == no_shared_task))
		t = w.stash.pop_from(top);
	w.stash_load.store(load, std::memory_order_relaxed);
	w.stash_lock.unlock();
	return t;
}

void task_system::run_stash(worker &w) {
	for (uint32_t streak = 0;; ++streak) {
		task *t = next_in_stash(w, streak);
		if (!t)
			break;
		// The worker's own context is in place already.
		++context.depth;
		t->Run();
		--context.depth;
		finish_from_stash(w, t);
	}
}

// A stashed task counts in its worker's stash load, not in the running tasks: the lock is needed
// only when dependents wait for it, or a waiter for some task.
void task_system::finish_from_stash(worker &w, task *t) {
	// Kept apart from the task, which another thread may queue again (with another set) once it is
	// no longer pending.
	shared_ptr<task_set> set = t->set;
	const int32_t before = t->pending.fetch_sub(1);
	const bool last = ((before - 1) & pending_count) == 0;
	w.stash_finished.store(w.stash_finished.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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
task *task_system::take_from_stash_locked(worker &victim) {
	victim.stash_lock.lock();
	task *t = victim.stash.pop();
	if (t)
		victim.stash_load.store(victim.stash_load.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
	victim.stash_lock.unlock();
	if (t)
		++running;
	return t;
}

// The first stashed task found, the thief's own stash first; null when every stash is empty.
task *task_system::steal_locked(worker *thief) {
	const uint32_t first = thief ? thief->index : 0;
	for (uint32_t i = 0; i < worker_count; ++i)
		if (task *t = take_from_stash_locked(workers[(first + i) % worker_count]))
			return t;
	return nullptr;
}

uint32_t task_system::stashed_locked() const {
	uint32_t total = 0;
	for (uint32_t i = 0; i < worker_count; ++i)
		total += workers[i].stash_load.load(std::memory_order_relaxed);
	return total;
}

uint64_t task_system::progress_locked() const {
	uint64_t total = finished_count;
	for (uint32_t i = 0; i < worker_count; ++i)
		total += workers[i].stash_finished.load(std::memory_order_relaxed);
	return total;
}

// No task queued, stashed or running, but `own` tasks that wait for all tasks.
bool task_system::all_done_locked(uint32_t own) const {
	return queued == 0 && running <= own && running + stashed_locked() <= own;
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
		// Tasks that reached a worker's queue after it had drained it, then those for any worker.
		for (uint32_t i = 0; i < count; ++i)
			while (task *t = workers[i].own.pop())
				leftovers.push_back(t);
		while (task *t = shared_queue.pop()) {
			left_shared_queue_locked(t);
			leftovers.push_back(t);
		}
		note_shared_top_locked();
		queued -= static_cast<uint32_t>(leftovers.size());
		running += static_cast<uint32_t>(leftovers.size());
		// Each worker empties its stash before it stops: this only makes sure.
		for (uint32_t i = 0; i < count; ++i)
			while (task *t = take_from_stash_locked(workers[i]))
				leftovers.push_back(t);
		stopped = std::move(workers);
		worker_count = 0;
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

task_system *GetTaskSystem() { return process_task_system.load(); }
void SetTaskSystem(task_system *system) { process_task_system.store(system); }

} // namespace vx
