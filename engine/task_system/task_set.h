#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/task_system/task.h"
#include "engine/task_system/task_queue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace vx {

// A group of work that completes when its count of pending units returns to 0: queued or running
// tasks of the set, one unit per child set linked to it, and any units its creator adds. Its
// completion releases the tasks parked on it and completes its parent sets by one unit.
class task_set : public shared_object {
public:
	int32_t get_count() const { return count.load(); }

private:
	friend class task_system;

	struct parked_task {
		shared_ptr<task_set> set;
		int affinity; // clamped when the task is released
		int priority;
		task *waiting; // holds the task system's reference
	};

	std::atomic<int32_t> count{0};
	// The rest is guarded by the task system's lock.
	int32_t active_slot = -1;  // position in the system's active sets, -1 when inactive
	int32_t shared_queued = 0; // tasks of this set waiting in the shared queue
	// Where they went, in queueing order, so that a wait on the set finds them at once; places of
	// tasks that have left the queue are dropped as they are met.
	std::deque<task_queue::place> shared_places;
	std::vector<parked_task> parked;
	std::vector<task_set *> parents;
	bool completed = false; // has left the active sets at least once
};

} // namespace vx
