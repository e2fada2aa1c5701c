// The task system: the stashes of the threads that run tasks, and stealing from them.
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

// A busy thread takes its share of a long shared queue into its stash in one go, so that the workers
// and the queuing threads meet less often on the lock. The stash keeps the tasks' order and gives
// way to later shared tasks of a higher priority; a worker that runs dry takes from it.
void task_system::stash_share_locked(stash &s) {
	if (hungry.load() != 0)
		return;
	const uint32_t share = std::min<uint32_t>(stash_batch, shared_queue.size() / worker_count);
	if (share == 0)
		return;
	// Only tasks of the default priority and of no set wait there: they move in one run, unread.
	if (shared_set_tasks == 0 && shared_queue.top_priority(no_shared_task) == default_task_priority &&
	    s.reserve(share)) {
		task *moving[stash_batch];
		task_priority priority = default_task_priority;
		const uint32_t moved = shared_queue.pop_run_to_move(moving, share, priority);
		s.push_reserved(moving, moved);
		queued -= moved;
		note_shared_top_locked();
		return;
	}
	uint32_t moved = 0;
	for (; moved < share; ++moved) {
		task_priority priority = default_task_priority;
		task *t = shared_queue.pop_to_move(priority);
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
	// Held by the system alone: released before its set can complete (release_lone_task).
	{
		finished lone;
		if (release_lone_task(t, lone)) {
			if (lone.set)
				complete_set(lone.set.get());
			return;
		}
	}
	// Kept apart from the task, which another thread may queue again (with another set) once it is
	// no longer pending.
	shared_ptr<task_set> set = t->set;
	const int32_t before = t->pending.fetch_sub(1);
	const bool last = ((before - 1) & pending_count) == 0;
	if (!(before & pending_dependents) && !(last && task_waits.load() > 0)) {
		t->remove_ref();
		if (set)
			complete_set(set.get());
		return;
	}
	finished done;
	{
		held_lock held(lock);
		if (t->dependents)
			release_dependents_locked(t, done);
		done.wake = last && task_waits.load() > 0 && wake_waiters_locked();
	}
	done.due = true;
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

} // namespace vx
