#include "engine/task_system/bound_calls.h"

#include "engine/task_system/call_blocks.h"
#include "engine/task_system/task_system.h"

#include <mutex>
#include <new>

namespace vx {

namespace {

// Runs a batch of the queue, which the task system owns and keeps past its last task.
class drain_task final : public task {
public:
	drain_task(task_system &tasks, bound_calls &calls) : task("Bound calls"), tasks(tasks), calls(calls) {}
	void Run() override { calls.Drain(tasks); }

private:
	task_system &tasks;
	bound_calls &calls;
};

} // namespace

void *bound_calls::call::operator new(size_t bytes) {
	if (void *block = call_blocks::Allocate(bytes))
		return block;
	throw std::bad_alloc();
}

void bound_calls::call::operator delete(void *block) { call_blocks::Free(block); }

bound_calls::~bound_calls() {
	while (call *c = head) {
		head = c->next.load(std::memory_order_relaxed);
		call::Destroy(c);
	}
}

bool bound_calls::RunsAtOnce(task_system &tasks, int affinity) { return tasks.RunsAtOnce(affinity); }

bool bound_calls::RunsBoundHere(task_system &tasks, int affinity) { return tasks.RunsBoundHere(affinity); }

void bound_calls::RunBoundWorkAbove(task_system &tasks, int priority) { tasks.RunBoundWorkAbove(priority); }

bool bound_calls::GetBoundQueueStamp(task_system &tasks, int affinity, uint32_t &stamp) {
	return tasks.GetBoundQueueStamp(affinity, stamp);
}

// The queue of the worker that tasks of that affinity are bound to; without workers, the one their
// affinity names, clamped as it would be with the most workers.
bound_calls &bound_calls::of(task_system &tasks, int affinity) {
	if (affinity < 0)
		return tasks.bound_call_queues[task_system::max_task_workers];
	uint32_t index = 0;
	if (!tasks.bound_worker_unlocked(affinity, index))
		index = affinity >= task_system::max_task_workers ? task_system::max_task_workers - 1 : uint32_t(affinity);
	return tasks.bound_call_queues[index];
}

void bound_calls::Append(task_system &tasks, call *c, route &via, int affinity) {
	c->via = &via;
	std::lock_guard<spin_lock> held(via.lock);
	const uint64_t ticket = via.queued.fetch_add(1, std::memory_order_relaxed);
	int routed = via.affinity.load(std::memory_order_relaxed);
	// A target that moved sends its calls where the last went until all before this one have run.
	if (routed != affinity && via.ran.load(std::memory_order_acquire) == ticket) {
		via.affinity.store(affinity, std::memory_order_relaxed);
		routed = affinity;
	}
	of(tasks, routed).Push(tasks, c, routed);
}

uint32_t bound_calls::GetWaitingCalls(task_system &tasks, int affinity) {
	return affinity < 0 ? 0 : of(tasks, affinity).waiting.load(std::memory_order_relaxed);
}

uint32_t bound_calls::GetQueuedDrains(task_system &tasks, int affinity) {
	return affinity < 0 ? 0 : of(tasks, affinity).drains.load(std::memory_order_relaxed);
}

void bound_calls::Push(task_system &tasks, call *c, int affinity) {
	c->affinity = affinity;
	uint32_t stamp = 0;
	const bool stamped = tasks.GetBoundQueueStamp(affinity, stamp);
	uint64_t batch = 0;
	{
		std::lock_guard<spin_lock> held(lock);
		const bool joins = batch_open && stamped && stamp_known && stamp == batch_stamp && affinity == batch_affinity;
		c->starts_batch = !joins;
		c->next.store(nullptr, std::memory_order_relaxed);
		// Released: a drain walking ahead of its slice reads this link outside the lock, then the
		// new call's own fields.
		if (tail)
			tail->next.store(c, std::memory_order_release);
		else
			head = c;
		tail = c;
		waiting.fetch_add(1, std::memory_order_relaxed);
		if (!joins) {
			batch_open = true;
			stamp_known = false;
			batch_affinity = affinity;
			batch = ++batches;
			drains.fetch_add(1, std::memory_order_relaxed);
		}
	}
	if (batch)
		QueueDrain(tasks, affinity, batch);
}

void bound_calls::QueueDrain(task_system &tasks, int affinity, uint64_t batch) {
	uint32_t before = 0;
	uint32_t after = 0;
	const bool stamped = tasks.GetBoundQueueStamp(affinity, before);
	tasks.queue(new drain_task(tasks, *this), nullptr, affinity, default_task_priority);
	// Later calls may join the batch only while its drain is the last task queued on the worker.
	if (!stamped || !tasks.GetBoundQueueStamp(affinity, after) || after != before + 1)
		return;
	std::lock_guard<spin_lock> held(lock);
	if (batches == batch) {
		batch_stamp = after;
		stamp_known = true;
	}
}

void bound_calls::Drain(task_system &tasks) {
	lock.lock();
	if (running) {
		// On another thread, or further up this one's stack (a call that waits runs the worker's
		// tasks): the running drain reaches this batch in order.
		++handed_over;
		lock.unlock();
		return;
	}
	running = true;
	uint32_t batches_left = 1;
	for (;;) {
		// A slice of calls, up to a batch that waits for a drain of its own; run without the lock.
		call *first = head;
		call *last = nullptr;
		uint32_t taken = 0;
		for (call *c = head; c && taken < slice; c = c->next.load(std::memory_order_relaxed)) {
			if (c->starts_batch) {
				if (batches_left == 0) {
					if (handed_over == 0)
						break;
					--handed_over;
					++batches_left;
				}
				--batches_left;
				c->starts_batch = false;
				drains.fetch_sub(1, std::memory_order_relaxed);
			}
			last = c;
			++taken;
		}
		if (!last)
			break;
		head = last->next.load(std::memory_order_relaxed);
		if (!head)
			tail = nullptr;
		last->next.store(nullptr, std::memory_order_relaxed);
		waiting.fetch_sub(taken, std::memory_order_relaxed);
		call *const after = head;
		lock.unlock();
		RunSlice(tasks, first, after);
		// Work of a higher priority (Sync) would have overtaken the calls left.
		tasks.RunBoundWorkAbove(default_task_priority);
		lock.lock();
	}
	if (!head)
		batch_open = false;
	running = false;
	lock.unlock();
}

namespace {

// Asks for the lines of the call's block ahead of its turn: its producer wrote them on another
// processor, often long before.
void FetchAhead(const void *block, size_t bytes) {
	constexpr size_t line = 64;
	constexpr size_t most = 4096;
	const char *from = static_cast<const char *>(block);
	for (size_t at = 0; at < bytes && at < most; at += line)
		__builtin_prefetch(from + at);
}

} // namespace

// `ahead` is the first call after the slice: only this drain runs it and those after it, so they
// stay alive while the slice runs, and each call run here fetches one more of them for the next
// walk through the queue (a chain of pointers fetched one by one).
void bound_calls::RunSlice(task_system &tasks, call *first, call *ahead) {
	if (ahead)
		__builtin_prefetch(ahead);
	for (call *c = first; c;) {
		call *next = c->next.load(std::memory_order_relaxed);
		if (next)
			FetchAhead(next, next->footprint ? next->footprint : sizeof(call));
		if (ahead) {
			// Fetched a call earlier: its link is at hand.
			ahead = ahead->next.load(std::memory_order_acquire);
			if (ahead)
				__builtin_prefetch(ahead);
		}
		const int now = c->GetAffinity();
		if (now != c->affinity) {
			// The target moved to another worker (it had not settled) since the call was queued: it
			// goes on there, behind the target's calls handed over before it.
			of(tasks, now).Push(tasks, c, now);
		} else {
			c->Run();
			c->via->ran.fetch_add(1, std::memory_order_release);
			call::Destroy(c);
		}
		c = next;
	}
}

} // namespace vx
