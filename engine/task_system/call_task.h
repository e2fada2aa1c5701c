#pragma once

// Work handed to the task system as a callable with its captures: MakeTask wraps it in a task to
// queue with the task system's own forms (into a set, after another task, kept to wait on), and
// QueueCall runs it on a worker, any or a bound one, with a future for its result.

#include "engine/foundation/future.h"
#include "engine/foundation/stored_call.h"
#include "engine/task_system/task_system.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace vx {

// A task that calls f when it runs. What f captures lives as long as the task: until the task
// system lets go of it once it has run, or drops it unrun.
template <class F> class call_task final : public task {
public:
	// Taken by reference: when the task's memory cannot be allocated, the callable is left as it was.
	template <class G> explicit call_task(G &&g) : f(std::forward<G>(g)) {}
	void Run() override { f(); }

private:
	F f;
};

// The task of a callable; null, with the callable left as it was, when the task's memory cannot be
// allocated.
template <class F> task *MakeTask(F &&f) { return new call_task<std::decay_t<F>>(std::forward<F>(f)); }

// Runs f on a worker of that affinity (any_task_worker: whichever takes it first; one past the last
// worker: the last) at that priority, behind the tasks queued there before, counting towards the
// set when one is given; the future answers its result once it has run. What f captures goes right
// after, before the task counts as done. Without a task system, or without memory for the task, f
// runs at once on this thread.
template <class F, class R = std::invoke_result_t<std::decay_t<F> &>>
future<R> QueueCall(task_system *tasks, F &&f, int affinity = any_task_worker, int priority = default_task_priority,
                    task_set *set = nullptr) {
	future<R> result;
	auto call = [f = std::optional<std::decay_t<F>>(std::forward<F>(f)), result]() mutable {
		detail::complete_with(result, [&f]() -> R { return (*f)(); });
		f.reset();
	};
	task *t = tasks ? new call_task<decltype(call)>(std::move(call)) : nullptr;
	if (t)
		tasks->queue(t, set, affinity, priority);
	else
		call();
	return result;
}
// The same on the process's task system.
template <class F, class R = std::invoke_result_t<std::decay_t<F> &>>
future<R> QueueCall(F &&f, int affinity = any_task_worker, int priority = default_task_priority,
                    task_set *set = nullptr) {
	return QueueCall(GetTaskSystem(), std::forward<F>(f), affinity, priority, set);
}

} // namespace vx
