#pragma once

#include "engine/task_system/task.h"

#include <cstdint>

namespace vx {

// Tasks waiting for a thread, in non-increasing priority and first-in first-out among equal
// priorities. One ring per priority value and a bit per non-empty ring make push and pop
// constant-time. Not locked: the task system guards it.
class task_queue {
public:
	task_queue() = default;
	~task_queue();
	task_queue(const task_queue &) = delete;
	task_queue &operator=(const task_queue &) = delete;

	uint32_t size() const { return live; }
	bool empty() const { return live == 0; }

	// False when the queue cannot grow; the task is then not queued.
	bool push(task *t);
	// The first task, or null.
	task *pop();
	// The first task that counts towards the set, or null.
	task *take_first_of(const task_set *set);

private:
	struct ring {
		task **slots = nullptr;
		uint32_t capacity = 0; // a power of two
		uint32_t head = 0;
		uint32_t used = 0; // taken slots from head, including holes left by take_first_of
		uint32_t live = 0;
	};

	static constexpr int ring_count = 256;
	static int ring_index(task_priority priority) { return int(priority) + 128; }
	int highest_ring() const;
	void took_from(int index);

	ring rings[ring_count];
	uint64_t nonempty[ring_count / 64] = {};
	uint32_t live = 0;
};

} // namespace vx
