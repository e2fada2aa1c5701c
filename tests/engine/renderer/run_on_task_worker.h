#pragma once

// Runs a function on one task worker, waiting for it or not.

#include "engine/task_system/task_system.h"

namespace vx::test {

template <class F> future<void> QueueOnTaskWorker(task_system &tasks, int worker, F function, int priority = 0) {
	struct Call : stored_call_rval<void> {
		F f;
		explicit Call(F f) : f(f) {}
		void Run() override { detail::complete_with(future, f); }
	};
	return tasks.queue_call(new Call(function), worker, priority);
}

template <class F> void RunOnTaskWorker(task_system &tasks, int worker, F function) {
	QueueOnTaskWorker(tasks, worker, function).wait();
}

} // namespace vx::test
