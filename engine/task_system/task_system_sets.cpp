// The task system: sets, their counts and links, and the shared tasks that count towards them.
#include "engine/task_system/task_system.h"

#include "engine/task_system/task_system_internals.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/task_system/asymmetric_fence.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vx {

void task_system::add_to_set_locked(task_set *set) {
	if (set->active_slot < 0) {
		set->active_slot = static_cast<int32_t>(active_sets.size());
		active_sets.push_back(set);
		set->add_ref();
	}
	set->count.fetch_add(1);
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

void task_system::note_shared_place_locked(task_set *set, const task_queue::place &where) {
	++set->shared_queued;
	++shared_set_tasks;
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
	// While no task of a set waits there, the task is not read: its memory was most often last
	// written by the thread that queued it, and the lock is held.
	if (shared_set_tasks == 0)
		return;
	task_set *set = t->set;
	if (!set)
		return;
	--shared_set_tasks;
	if (--set->shared_queued == 0)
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

} // namespace vx
