#pragma once

// Runs a function on one task worker and waits for it.

#include "engine/task_system/task_system.h"

namespace vx::test {

template <class F> void RunOnTaskWorker(task_system &tasks, int worker, F function) {
	struct Call : stored_call_rval<void> {
		F f;
		explicit Call(F f) : f(f) {}
		void Run() override { detail::complete_with(future, f); }
	};
	tasks.queue_call(new Call(function), worker, 0).wait();
}

} // namespace vx::test
