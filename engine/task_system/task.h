#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/task_system/task_pool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

using task_affinity = int8_t;
// 0 to 255, larger first: the loaders' finishing steps at 255 go before default work at 0.
using task_priority = uint8_t;

// Any worker may take the task.
inline constexpr task_affinity any_task_worker = -1;
inline constexpr task_priority default_task_priority = 0;

class task_set;
struct task_dependent;

// A named unit of work with a priority (larger runs first) and a worker affinity. The task system
// holds one reference to a task from the moment it is queued until it has run. Memory comes from
// the task pool.
class task : public shared_object {
public:
	// The name only documents the call site; it is not kept.
	explicit task(const char *name = "Unnamed");
	~task() override;

	virtual void Run() = 0;

	static void *operator new(size_t size) noexcept { return task_pool_alloc(size); }
	// Sized: a task deleted through its base still passes the size of what was allocated.
	static void operator delete(void *memory, size_t size) { task_pool_free(memory, size); }

	task_set *get_set() const { return set; }
	task_affinity get_affinity() const { return affinity; }
	task_priority get_priority() const { return priority; }

private:
	friend class task_system;
	friend class task_queue;

	// Ordered by size, so that a task with a pointer and an int of its own fits one cache line.
	// The set the task counts towards, held while the task lives, so that work queued after it can
	// still count towards it.
	task_set *set = nullptr;
	// Guarded by the task system's lock: tasks parked until this one has run, in queueing order;
	// null while there are none.
	std::vector<task_dependent> *dependents = nullptr;
	// Queue, waiter and run holds on this task (pending_count), and pending_dependents while
	// dependents wait on it. Changed under the task system's lock, except where a worker stashes a
	// task or finishes a stashed one.
	std::atomic<int32_t> pending{0};
	task_affinity affinity = any_task_worker;
	task_priority priority = default_task_priority;
};

inline constexpr int32_t pending_count = 0x3fffffff;
inline constexpr int32_t pending_dependents = 0x40000000;

// A task parked until another task has run; the awaited task keeps the record.
struct task_dependent {
	task *waiting; // holds the task system's reference
	int affinity;  // clamped when the task is released
	int priority;
};

} // namespace vx
