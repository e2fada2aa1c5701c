// The task system: waiting for a set, a task or all tasks, and the work a waiting thread does meanwhile.
#include "engine/task_system/task_system.h"

#include "engine/task_system/task_system_internals.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/wait_hook.h"
#include "engine/task_system/asymmetric_fence.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vx {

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
	// Locks the awaited tasks may need are let go for the length of the wait.
	scoped_wait stepped_aside;
	held_lock held(lock);
	wait_until_locked(set, held, [set] { return set->active_slot < 0; });
}

void task_system::wait(task *t) {
	if (!t)
		return;
	scoped_wait stepped_aside;
	held_lock held(lock);
	++task_waits;
	wait_until_locked(nullptr, held, [t] { return (t->pending.load() & pending_count) == 0; });
	--task_waits;
}

void task_system::WaitAllTasks() {
	const uint32_t own = context.system == this ? context.depth : 0;
	scoped_wait stepped_aside;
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

// No task queued, stashed or running, but `own` tasks that wait for all tasks.
bool task_system::all_done_locked(uint32_t own) const {
	return queued == 0 && !intake_pending() && running <= own && running + stashed_locked() <= own;
}

} // namespace vx
