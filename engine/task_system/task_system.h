#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/stored_call.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task.h"
#include "engine/task_system/task_call.h"
#include "engine/task_system/task_queue.h"
#include "engine/task_system/task_set.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vx {

// The engine's job scheduler. Without workers every queued task runs at once on the queuing
// thread; with workers, tasks for any worker wait in one shared queue and tasks bound to a worker in
// that worker's own queue. No queued task is ever dropped: tasks queued while workers start or stop
// stay queued, and whatever is left when the workers are deleted runs on the deleting thread.
//
// Affinity and priority are passed as int and stored in a byte (any_task_worker is -1); an affinity
// past the last worker, or below -1, binds the task to the last worker. The worker count is capped
// at max_task_workers so that every worker index fits the byte.
//
// A task that a worker's task queues for any worker, with no set, goes to that worker's own stash
// while no worker is idle or waiting, and a busy worker takes its share of a long shared queue there
// in one go. The worker runs its stash without the system's lock, in priority then arrival order,
// ahead of older shared tasks of the same priority (which get a turn after every streak) and never
// ahead of work bound to it or shared work of a higher priority. Idle and waiting threads take
// stashed tasks when they find nothing else.
//
// A thread that is no worker queues a task for any worker, with no set and the default priority,
// without the lock while no worker is idle or waiting and no waiting thread sleeps: the task takes a
// slot of a ring that whoever next takes work under the lock moves into the shared queue, in queuing
// order.
//
// A thread that waits (on a set, a task or for all tasks) runs queued work at once meanwhile: tasks
// for any worker and, on a worker, the tasks bound to it. It is woken when such work arrives. A
// waiting thread that is no worker keeps a stash of its own while it waits, as a worker does, from
// which idle workers take; a thief takes up to half of a stash at once.
//
// The files: task_system.cpp queues, runs and finishes tasks and runs the workers;
// task_system_stashes.cpp holds the stashes and stealing, task_system_waiting.cpp waiting and
// helping, task_system_sets.cpp the sets; task_system_internals.h the parts they share.
class task_system {
public:
	static constexpr int max_task_workers = 128;

	task_system();
	// Deletes the workers (leftover tasks run on the calling thread) and drops parked tasks unrun.
	~task_system();
	task_system(const task_system &) = delete;
	task_system &operator=(const task_system &) = delete;

	// Queues a task that counts towards set and starts only once after_set has completed (at once
	// when after_set has no pending work).
	void queue(task *t, task_set *after_set, task_set *set, int affinity = any_task_worker,
	           int priority = default_task_priority);
	void queue(task *t, task_set *set = nullptr, int affinity = any_task_worker, int priority = default_task_priority);

	// Runs a stored call as a task; returns its future, which may already be ready.
	template <class R>
	vx::future<R> queue_call(stored_call_rval<R> *call, task_set *set, int affinity = any_task_worker,
	                         int priority = default_task_priority) {
		vx::future<R> result = call->future;
		if (task *t = new stored_call_task(call))
			queue(t, set, affinity, priority);
		else
			run_call_inline(call);
		return result;
	}
	template <class R>
	vx::future<R> queue_call(stored_call_rval<R> *call, int affinity = any_task_worker,
	                         int priority = default_task_priority) {
		return queue_call(call, nullptr, affinity, priority);
	}

	// Queues t once `after` has run, counting it towards after's set; at once when `after` is no
	// longer pending. The caller keeps `after` alive for the call.
	void queue_after(task *t, task *after, int affinity = any_task_worker, int priority = default_task_priority);

	// The parent cannot complete before the child has completed. A child that has completed already
	// (and is not pending again) holds nothing back.
	void link_sets(task_set *child, task_set *parent);
	// Counts one unit into the set.
	void add_to_set(task_set *set);
	// One unit of the set is done; returns the new count.
	int32_t complete_set(task_set *set);

	// True while the task is queued, parked or running. The caller keeps the task alive.
	bool is_pending(task *t);

	// Waits, running shared tasks meanwhile (and, on a worker, its own tasks), until the set has
	// completed, until the task is no longer pending, or until no task is queued or running.
	// WaitAllTasks called from tasks does not wait for the tasks it is called from, nor for other
	// tasks that wait in WaitAllTasks.
	void wait(task_set *set);
	void wait(task *t);
	void WaitAllTasks();

	// One worker per hardware thread, or count workers (at most max_task_workers); nothing when
	// workers exist or count < 1.
	void CreateWorkers();
	void CreateWorkers(int count);
	// Stops and joins the workers: each drains its own queue first, then the tasks still queued run on
	// the calling thread. Work bound to a worker that has already stopped goes to the shared queue,
	// so that running tasks waiting for it can run it themselves. Refused (with an error) when called
	// from one of the workers.
	void DeleteWorkers();
	uint32_t GetWorkerCount();
	// The tasks waiting in the own queue of the worker of that index; 0 for an index that names no
	// worker.
	uint32_t GetWorkerQueueLength(int index);

private:
	class worker;
	struct stash;
	// The queue of calls bound to workers asks the workers' state without the lock.
	friend class bound_calls;

	// True when the calling thread is the worker that tasks of that affinity are bound to (clamped
	// as queue clamps it): such a task queued here runs at once.
	bool RunsBoundHere(int affinity) const;
	// True when a task of that affinity queued here runs at once: there are no workers, or this is
	// its worker. Read without the lock.
	bool RunsAtOnce(int affinity) const;
	// On a worker: runs at once the tasks bound to it that wait with a priority above the given one,
	// so that a task that runs long lets them overtake the rest of its work.
	void RunBoundWorkAbove(int priority);
	// The number of tasks queued so far into the own queue of the worker that tasks of that affinity
	// are bound to, read without the lock (wrapping past 32 bits): while it reads the same, nothing
	// has been queued there. False while there are no workers, or for any_task_worker.
	bool GetBoundQueueStamp(int affinity, uint32_t &stamp) const;
	bool bound_worker_unlocked(int affinity, uint32_t &index) const;
	using held_lock = std::unique_lock<std::mutex>;

	static void run_call_inline(stored_call *call);

	// What is left to do, without the lock, once a task has run.
	struct finished {
		// Set by a finish, cleared by after_finish: what must follow without the lock is due.
		bool due = false;
		// The finished task, still to be released; null when it was released before its finish.
		task *t = nullptr;
		shared_ptr<task_set> set;
		bool wake = false;
		// Set by a worker that takes a task from the shared queue right after: the first task that
		// the finish releases to that queue needs no other worker woken.
		bool taker = false;
		std::vector<task *> run_now;
		std::vector<worker *> wake_workers;
	};

	static void count_pending(task *t);
	void stash_share_locked(stash &s);
	bool queue_in_stash(task *t, int priority);
	bool queue_in_intake(task *t, int priority);
	void take_intake_locked(std::vector<task *> &spilled);
	bool intake_pending() const;
	bool work_arrives_soon(worker &w, held_lock &held);
	int32_t top_waiting_priority() const;
	task *next_in_stash(stash &s, uint32_t streak);
	void run_stash(stash &s, uint32_t limit);
	void finish_from_stash(task *t);
	task *take_from_stash_locked(stash &victim);
	task *steal_locked(stash *thief);
	stash *join_as_guest_locked();
	void leave_as_guest_locked(stash *guest, std::vector<task *> &run_now);
	uint32_t stashed_locked() const;
	bool all_done_locked(uint32_t own) const;
	void note_hungry_locked();
	void note_shared_top_locked();
	void run(task *t);
	void run_body(task *t);
	void finish_locked(task *t, finished &done);
	bool release_lone_task(task *t, finished &done);
	void finish_released_locked(finished &done);
	void after_finish(finished &done);
	task *take_locked(worker &w);
	void work(worker &w);
	void stop_workers();

	task_affinity clamp_affinity_locked(int affinity) const;
	held_lock admit(task *t);
	void queue_now(held_lock &held, task *t, task_set *set, int affinity, int priority);
	void queue_now(held_lock &held, task *t, task_set *set, int affinity, int priority, std::vector<task *> &spilled);
	void prepare_locked(task *t, task_set *set, int affinity, int priority);
	bool place_locked(task *t, worker **deferred_wake = nullptr, bool caller_takes = false);
	void wake_after_unlock(worker *sleeper);
	worker *rouse_locked();
	void wake_chained(worker &w);
	void add_to_set_locked(task_set *set);
	void release_dependents_locked(task *t, finished &done);
	bool help_locked(task_set *set, held_lock &held, stash *&mine);
	void note_shared_place_locked(task_set *set, const task_queue::place &where);
	void left_shared_queue_locked(task *t);
	task *take_of_set_locked(task_set *set);
	template <class Done> void wait_until_locked(task_set *set, held_lock &held, Done done);
	void wake_locked(worker &w);
	bool wake_waiters_locked();
	void forget_idle_locked(worker &w);
	void run_all(std::vector<task *> &tasks);

	static constexpr uint32_t stash_batch = 32;
	// How many times (a pause each) a worker out of work looks for more before it goes idle: a few
	// microseconds, longer than a thread takes to queue its next task.
	static constexpr uint32_t idle_spin_looks = 128;

	std::mutex lock; // never held while a task or a destructor of user objects runs
	std::condition_variable done_cv;
	int32_t done_waiters = 0;           // threads asleep on done_cv
	bool waiters_woken = false;         // done_cv notified since the last waiter fell asleep
	std::atomic<int32_t> task_waits{0}; // waits on a task in progress
	int32_t all_waits = 0;              // WaitAllTasks in progress
	int32_t waiting_workers = 0;        // waits in progress on workers
	task_queue shared_queue;
	uint32_t shared_set_tasks = 0; // tasks of a set in the shared queue
	uint32_t queued = 0;           // in the shared queue and every own queue (not the stashes)
	static constexpr int32_t no_shared_task = -1000;
	// Read at every task by threads that hold no lock, and written seldom: a cache line of their
	// own, which the bookkeeping under the lock does not keep taking away.
	// Idle and waiting workers: work goes to a stash, or is queued without the lock, only while it
	// is 0.
	alignas(64) std::atomic<int32_t> hungry{0};
	// The priority of the first shared task, or below any priority when there is none.
	std::atomic<int32_t> shared_top{no_shared_task};
	// Whether threads may queue without the lock (while workers run), and the highest priority of
	// what they queued so, or higher.
	std::atomic<bool> intake_open{false};
	std::atomic<int32_t> intake_top{no_shared_task};
	// Threads that are no workers asleep in a wait: work that arrives wakes them.
	std::atomic<int32_t> helpers_asleep{0};
	alignas(64) uint32_t running = 0;
	uint32_t running_in_wait_all = 0;    // tasks of threads that wait in WaitAllTasks
	std::vector<task_set *> active_sets; // each holds one reference
	// Tasks queued without the lock, in queuing order: threads take a ticket at the tail when its slot
	// is free, then fill the slot; whoever holds the lock moves them on from the head and frees their
	// slots. Each slot's turn tells which ticket may use it and whether it is filled.
	struct intake_slot {
		std::atomic<uint32_t> turn{0};
		task *t = nullptr;
	};
	static constexpr uint32_t intake_size = 1024;
	alignas(64) std::atomic<uint32_t> intake_tail{0};
	alignas(64) std::atomic<uint32_t> intake_head{0};
	intake_slot intake_slots[intake_size];
	// Stashes of waiting threads that are no workers.
	std::vector<stash *> guests;
	std::unique_ptr<worker[]> workers;
	uint32_t worker_count = 0;
	std::vector<worker *> idle;
	uint32_t rousing = 0;           // workers woken for shared work that have not taken the lock yet
	std::atomic<int32_t> waking{0}; // wake-ups promised to workers outside the lock
	std::mutex workers_change;      // serialises CreateWorkers and DeleteWorkers
	// The worker count for readers without the lock.
	std::atomic<uint32_t> live_workers{0};
	// Tasks ever pushed into each worker's own queue; written under the lock.
	std::atomic<uint32_t> bound_stamps[max_task_workers] = {};
	// The calls bound to each worker, and those bound to none last; past the workers' lifetime.
	std::unique_ptr<bound_calls[]> bound_call_queues{new bound_calls[max_task_workers + 1]};
};

// The process's task system, set once by start-up.
task_system *GetTaskSystem();
void SetTaskSystem(task_system *system);

} // namespace vx
