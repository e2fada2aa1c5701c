#include "engine/renderer/renderer_call_queue.h"

#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"

namespace vx::gpu {

namespace {

// Holds the renderer, and so its call queue, until the batch has run.
class drain_task final : public task {
public:
	drain_task(Renderer *renderer, int affinity) : task("Renderer calls"), renderer(renderer), affinity(affinity) {}
	void Run() override { renderer->GetCallQueue().Drain(*renderer, affinity); }

private:
	shared_ptr<Renderer> renderer;
	int affinity;
};

} // namespace

RendererCallQueue::~RendererCallQueue() {
	while (Call *call = head) {
		head = call->next;
		delete call;
	}
}

void RendererCallQueue::Append(Call *call, Renderer &renderer, task_system &tasks, int affinity) {
	uint32_t stamp = 0;
	const bool stamped = tasks.GetBoundQueueStamp(affinity, stamp);
	uint64_t batch = 0;
	{
		std::lock_guard<spin_lock> held(lock);
		const bool joins = batch_open && stamped && stamp_known && stamp == batch_stamp && affinity == batch_affinity;
		call->starts_batch = !joins;
		call->next = nullptr;
		if (tail)
			tail->next = call;
		else
			head = call;
		tail = call;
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
		QueueDrain(renderer, tasks, affinity, batch);
}

void RendererCallQueue::QueueDrain(Renderer &renderer, task_system &tasks, int affinity, uint64_t batch) {
	uint32_t before = 0;
	uint32_t after = 0;
	const bool stamped = tasks.GetBoundQueueStamp(affinity, before);
	tasks.queue(new drain_task(&renderer, affinity), nullptr, affinity, default_task_priority);
	// Later calls may join the batch only while its drain is the last task queued on the worker.
	if (!stamped || !tasks.GetBoundQueueStamp(affinity, after) || after != before + 1)
		return;
	std::lock_guard<spin_lock> held(lock);
	if (batches == batch) {
		batch_stamp = after;
		stamp_known = true;
	}
}

void RendererCallQueue::Drain(Renderer &renderer, int affinity) {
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
		task_system *tasks = GetTaskSystem();
		const int now = renderer.GetTaskAffinity();
		if (tasks && now != affinity) {
			Retarget(renderer, *tasks, now, batches_left);
			return;
		}
		// A slice of calls, up to a batch that waits for a drain of its own; run without the lock.
		Call *first = head;
		Call *last = nullptr;
		uint32_t taken = 0;
		for (Call *call = head; call && taken < slice; call = call->next) {
			if (call->starts_batch) {
				if (batches_left == 0) {
					if (handed_over == 0)
						break;
					--handed_over;
					++batches_left;
				}
				--batches_left;
				call->starts_batch = false;
				drains.fetch_sub(1, std::memory_order_relaxed);
			}
			last = call;
			++taken;
		}
		if (!last)
			break;
		head = last->next;
		if (!head)
			tail = nullptr;
		last->next = nullptr;
		waiting.fetch_sub(taken, std::memory_order_relaxed);
		lock.unlock();
		for (Call *call = first; call;) {
			Call *next = call->next;
			call->Run();
			delete call;
			call = next;
		}
		// Work of a higher priority (Sync) would have overtaken the calls left.
		if (tasks)
			tasks->RunBoundWorkAbove(default_task_priority);
		lock.lock();
	}
	if (!head)
		batch_open = false;
	running = false;
	lock.unlock();
}

// The renderer moved to another worker (it had not opened) since this drain was queued: the calls
// go on there, from as many drains as this one stood for. Under the lock, which it releases.
void RendererCallQueue::Retarget(Renderer &renderer, task_system &tasks, int affinity, uint32_t batches_left) {
	uint32_t moved = batches_left + handed_over;
	handed_over = 0;
	if (batches_left == 0 && head && !head->starts_batch) {
		// The rest of the running batch becomes a batch of its own.
		head->starts_batch = true;
		drains.fetch_add(1, std::memory_order_relaxed);
		++moved;
	}
	running = false;
	lock.unlock();
	for (; moved != 0; --moved)
		QueueDrain(renderer, tasks, affinity, 0);
}

} // namespace vx::gpu
