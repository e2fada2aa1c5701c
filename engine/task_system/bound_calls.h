#pragma once

#include "engine/task_system/spin_lock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx {

class task_system;

// The calls that asynchronous fronts queue for the worker their target is bound to, in the order
// they were made: one queue per worker (and one for work bound to no worker), owned by the task
// system, so that the calls of every front bound to one worker keep one order among themselves. A
// drain task on that worker runs a batch of them, so that the worker takes one task per batch
// instead of one per call, and the producer seldom takes the task system's lock.
//
// A call joins the last batch of its queue while that batch's drain has not finished and nothing
// else has been queued on the worker since the drain was: so calls and the worker's other tasks
// still run in the order they were queued, and a producer that never stops cannot starve the other
// tasks. Every slice of calls a drain runs the worker's waiting work of a higher priority (Sync),
// which would have overtaken the calls left.
//
// A target that moves to another worker (before it settles there) keeps sending its calls to the
// queue that holds its calls not yet run; a drain hands each call whose target is now bound
// elsewhere to the queue of that worker, so the target's calls run in order, on one thread at a
// time.
class bound_calls {
public:
	// What a target of bound calls keeps for them: the affinity of the queue its last call went to,
	// and how many of its calls were queued and how many have run, so that calls made after it moved
	// to another worker follow those still waiting in the old queue.
	class route {
	public:
		route() = default;
		route(const route &) = delete;
		route &operator=(const route &) = delete;

	private:
		friend class bound_calls;
		// Written by the producers, and `ran` by the drains, each on cache lines of their own: the
		// drains read the target's other fields at every call.
		char before[64] = {};
		// Producers of one target on several threads take their tickets, choose the queue and push
		// as one step: a call routed to the old queue must never follow a later one routed to the
		// new queue.
		spin_lock lock;
		std::atomic<uint64_t> queued{0};
		std::atomic<int> affinity{0};
		char apart[64] = {};
		std::atomic<uint64_t> ran{0};
		char after[64] = {};
	};

	// One queued call, destroyed once it has run; it holds its target until then. Its memory comes
	// from call_blocks (a queued call is freed on another thread than the one that made it).
	//
	// A call keeps one plain function that answers its three steps instead of a table of virtual
	// functions: the program makes hundreds of kinds of calls, and a table for each would be data
	// the loader has to relocate at every start, while the function's address is taken in code.
	// A kind of call derives from `call` and hands `call::Handler<Kind>` to its constructor; the
	// kind has `int Affinity()` and `void Invoke()`.
	class call {
	public:
		enum class step : uint8_t { affinity, run, destroy };
		using handler = int (*)(call &, step);

		static void *operator new(size_t bytes);
		static void operator delete(void *block);
		// The affinity of the call's target now.
		int GetAffinity() { return handle(*this, step::affinity); }
		void Run() { handle(*this, step::run); }
		// Destroys the call as the kind it was made and frees its block.
		static void Destroy(call *c) { c->handle(*c, step::destroy); }

		// Hidden, so that code takes its address directly rather than from a relocated entry of the
		// global offset table.
		template <class Kind> [[gnu::visibility("hidden")]] static int Handler(call &c, step s) {
			Kind &kind = static_cast<Kind &>(c);
			switch (s) {
			case step::affinity: return kind.Affinity();
			case step::run: kind.Invoke(); return 0;
			case step::destroy: delete &kind; return 0;
			}
			return 0;
		}

	protected:
		explicit call(handler handle) : handle(handle) {}
		// Only Destroy ends a call, through the handler, which knows its kind.
		~call() = default;
		call(const call &) = delete;
		call &operator=(const call &) = delete;
		// The bytes of its block that the call reads when it runs (0: its object alone), so that
		// the worker can fetch them while the call before runs.
		void SetFootprint(size_t bytes) { footprint = bytes; }

	private:
		friend class bound_calls;
		handler handle;
		// Read without the lock only to fetch the calls of the next slice ahead of their turn.
		std::atomic<call *> next{nullptr};
		size_t footprint = 0;
		route *via = nullptr;
		int affinity = 0;          // of the queue the call went to
		bool starts_batch = false; // a drain task was queued for the batch that begins here
	};

	// Calls run between two looks for higher-priority work.
	static constexpr uint32_t slice = 32;

	bound_calls() = default;
	// Deletes the calls left unrun: there are none once the task system's workers have run their
	// drains.
	~bound_calls();
	bound_calls(const bound_calls &) = delete;
	bound_calls &operator=(const bound_calls &) = delete;

	// True when a call of that affinity made here runs at once: there are no workers, or this is
	// its worker. Read without the lock.
	static bool RunsAtOnce(task_system &tasks, int affinity);
	// Queues the call (owned from now on), whose target keeps `via` and has that affinity, behind
	// the calls of that target not yet run. For a call that does not run at once.
	static void Append(task_system &tasks, call *c, route &via, int affinity);
	// Calls of that affinity's worker that wait to be run, and drain tasks queued there that have
	// not begun their batch; 0 for an affinity that names no worker.
	static uint32_t GetWaitingCalls(task_system &tasks, int affinity);
	static uint32_t GetQueuedDrains(task_system &tasks, int affinity);

	// The task system's own view of its workers, which the queue follows.
	// True when the calling thread is the worker that tasks of that affinity are bound to (clamped
	// as the task system clamps it): such a task queued here runs at once.
	static bool RunsBoundHere(task_system &tasks, int affinity);
	// On a worker: runs at once the tasks bound to it that wait with a priority above the given one,
	// so that a task that runs long lets them overtake the rest of its work.
	static void RunBoundWorkAbove(task_system &tasks, int priority);
	// The number of tasks queued so far into the own queue of the worker that tasks of that affinity
	// are bound to, read without the lock (wrapping past 32 bits): while it reads the same, nothing
	// has been queued there. False while there are no workers, or for any_task_worker.
	static bool GetBoundQueueStamp(task_system &tasks, int affinity, uint32_t &stamp);

	// Runs the calls of the batch at the head, and those of batches whose drains found this one
	// running; the work of a drain task.
	void Drain(task_system &tasks);

private:
	static bound_calls &of(task_system &tasks, int affinity);
	void Push(task_system &tasks, call *c, int affinity);
	void QueueDrain(task_system &tasks, int affinity, uint64_t batch);
	void RunSlice(task_system &tasks, call *first, call *ahead);

	spin_lock lock; // held for a few pointer moves
	call *head = nullptr;
	call *tail = nullptr;
	bool running = false;     // a drain runs calls (on any thread)
	uint32_t handed_over = 0; // batches whose drains found one running: it runs them too
	bool batch_open = false;  // the last batch's drain will still reach the tail
	bool stamp_known = false; // the worker's queue stamp right after the last batch's drain
	uint32_t batch_stamp = 0;
	int batch_affinity = 0; // a call of another affinity sharing the worker begins a batch
	uint64_t batches = 0;
	std::atomic<uint32_t> waiting{0};
	std::atomic<uint32_t> drains{0};
};

} // namespace vx
