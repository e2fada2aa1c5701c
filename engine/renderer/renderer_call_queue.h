#pragma once

#include "engine/task_system/spin_lock.h"

#include <atomic>
#include <cstdint>

namespace vx {
class task_system;
}

namespace vx::gpu {

class Renderer;

// The calls that the asynchronous fronts of one renderer queue for its rendering worker, in the
// order they were made. A drain task on that worker runs a batch of them, so that the worker takes
// one task per batch instead of one per call, and the producer seldom takes the task system's lock.
//
// A call joins the last batch while that batch's drain has not finished, nothing else has been
// queued on the worker since the drain was, and the renderer has not moved to another worker: so
// calls and the worker's other tasks still run in the order they were queued, and a producer that
// never stops cannot starve the other tasks. Every few dozen calls a drain runs the worker's
// waiting work of a higher priority (Sync), which would have overtaken the calls left.
class RendererCallQueue {
public:
	// One queued call, deleted once it has run.
	class Call {
	public:
		virtual ~Call() = default;
		virtual void Run() = 0;

	private:
		friend class RendererCallQueue;
		Call *next = nullptr;
		bool starts_batch = false; // a drain task was queued for the batch that begins here
	};

	// Calls run between two looks for higher-priority work.
	static constexpr uint32_t slice = 32;

	RendererCallQueue() = default;
	// Deletes the calls left unrun: there are none while a drain task holds the renderer.
	~RendererCallQueue();
	RendererCallQueue(const RendererCallQueue &) = delete;
	RendererCallQueue &operator=(const RendererCallQueue &) = delete;

	// Queues the call (owned from now on) for the worker of that affinity, with a drain task that
	// holds the renderer when the call begins a batch.
	void Append(Call *call, Renderer &renderer, task_system &tasks, int affinity);
	// Runs the calls of the batch at the head, and those of batches whose drains found this one
	// running; the work of a drain task queued with that affinity.
	void Drain(Renderer &renderer, int affinity);

	// Calls that wait to be run.
	uint32_t GetWaitingCalls() const { return waiting.load(std::memory_order_relaxed); }
	// Drain tasks queued that have not begun their batch.
	uint32_t GetQueuedDrains() const { return drains.load(std::memory_order_relaxed); }

private:
	void QueueDrain(Renderer &renderer, task_system &tasks, int affinity, uint64_t batch);
	void Retarget(Renderer &renderer, task_system &tasks, int affinity, uint32_t batches_left);

	spin_lock lock; // held for a few pointer moves
	Call *head = nullptr;
	Call *tail = nullptr;
	bool running = false;     // a drain runs calls (on any thread)
	uint32_t handed_over = 0; // batches whose drains found one running: it runs them too
	bool batch_open = false;  // the last batch's drain will still reach the tail
	bool stamp_known = false; // the worker's queue stamp right after the last batch's drain
	uint32_t batch_stamp = 0;
	int batch_affinity = 0; // a renderer moved to another worker begins a batch there
	uint64_t batches = 0;
	std::atomic<uint32_t> waiting{0};
	std::atomic<uint32_t> drains{0};
};

} // namespace vx::gpu
