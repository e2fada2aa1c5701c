#pragma once

// A task system with two workers, the second of which renders, and a log whose tail the tests
// read; shared by the tests of the asynchronous renderer front.

#include "engine/foundation/future.h"
#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace vx::test {

inline constexpr int rendering_worker = 1;

class AsyncFront : public ::testing::Test {
protected:
	void SetUp() override {
		RegisterTypesOnce();
		SetLogSystem(&log);
		log.signal.Connect(this, &AsyncFront::Record);
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
	}
	void TearDown() override {
		WaitForRendererDeletion();
		EXPECT_EQ(GetRenderer(), nullptr) << "the test released its renderer";
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
		SetLogSystem(nullptr);
	}
	// A finished call may release the renderer's last reference just after its task counts as
	// done: the deletion it queues is then waited for too.
	void WaitForRendererDeletion() {
		for (int i = 0; i < 10000 && GetRenderer(); ++i) {
			tasks.WaitAllTasks();
			future<void>().wait_for(1);
		}
		// The renderer leaves the process before its destructor ends (which still logs): a call on
		// every worker runs only after the task that deletes it.
		for (int worker = 0; worker < int(tasks.GetWorkerCount()); ++worker)
			RunOnTaskWorker(tasks, worker, [] {});
	}
	// Workers log while the test reads: what was flushed is read under a lock.
	bool Logged(const char *text) {
		FlushLog();
		std::lock_guard<std::mutex> held(logged_lock);
		return logged.find(text) != std::string::npos;
	}
	std::string LoggedText() {
		FlushLog();
		std::lock_guard<std::mutex> held(logged_lock);
		return logged;
	}
	template <class F> void OnWorker(F f) { RunOnTaskWorker(tasks, rendering_worker, f); }

	log_system log;
	task_system tasks;

private:
	void Record(const log_queue &batch) {
		std::lock_guard<std::mutex> held(logged_lock);
		for (const log_entry &entry : batch)
			logged.append(entry.message.text()).append("\n");
	}

	std::mutex logged_lock;
	std::string logged;
};

// Holds a worker busy from construction until Release, so that the calls queued meanwhile wait
// in its queue.
class HeldWorker {
public:
	HeldWorker(task_system &tasks, int worker) {
		// The call keeps its own future: the holder may go while the worker still wakes.
		struct Hold : stored_call_rval<void> {
			explicit Hold(vx::future<void> released) : released(released) {}
			void Run() override {
				released.wait();
				detail::complete_with(future, [] {});
			}
			vx::future<void> released;
		};
		tasks.queue_call(new Hold(gate.get_future()), worker, 0);
		// Taken once the worker's own queue is empty again.
		while (tasks.GetWorkerQueueLength(worker) != 0)
			future<void>().wait_for(1);
	}
	~HeldWorker() { Release(); }
	void Release() {
		if (!is_released) {
			gate.set_value();
			is_released = true;
		}
	}

private:
	promise<void> gate;
	bool is_released = false;
};

} // namespace vx::test
