// A callable handed to the task system: where QueueCall runs it (at once without a task system or
// workers, on the worker it names, counted in a set), its result, and when what it captures goes;
// MakeTask's tasks in the task system's own forms.

#include "engine/task_system/call_task.h"

#include "engine/foundation/thread.h"
#include "engine/task_system/task_set.h"
#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace {

using vx::future;
using vx::shared_ptr;

// Counts its deletions, so that a test sees when a capture let it go.
class Counted : public vx::shared_object {
public:
	explicit Counted(std::atomic<int> &deleted) : deleted(deleted) {}
	~Counted() override { ++deleted; }

private:
	std::atomic<int> &deleted;
};

uint32_t ThreadOfWorker(vx::task_system &tasks, int worker) {
	return vx::QueueCall(
	           &tasks, [] { return vx::CurrentThreadId(); }, worker)
	    .get();
}

TEST(QueueCall, RunsAtOnceHereWithoutATaskSystemOrWithoutWorkers) {
	vx::task_system idle;
	for (vx::task_system *tasks : {static_cast<vx::task_system *>(nullptr), &idle}) {
		std::atomic<int> deleted{0};
		uint32_t ran_on = 0;
		const future<int> answer = vx::QueueCall(
		    tasks,
		    [held = shared_ptr<Counted>(new Counted(deleted)), &ran_on] {
			    ran_on = vx::CurrentThreadId();
			    return 42;
		    },
		    1);
		EXPECT_TRUE(answer.is_ready());
		EXPECT_EQ(answer.get(), 42);
		EXPECT_EQ(ran_on, vx::CurrentThreadId());
		EXPECT_EQ(deleted.load(), 1) << "the capture goes once the call has run";
	}
}

class QueueCallOnWorkers : public ::testing::Test {
protected:
	void SetUp() override {
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(3);
	}
	void TearDown() override {
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}

	vx::task_system tasks;
};

TEST_F(QueueCallOnWorkers, RunsOnTheWorkerItNamesAndAnswersItsResult) {
	for (int worker : {0, 1, 2}) {
		const uint32_t thread = ThreadOfWorker(tasks, worker);
		EXPECT_NE(thread, vx::CurrentThreadId()) << worker;
		for (int again = 0; again < 4; ++again)
			EXPECT_EQ(ThreadOfWorker(tasks, worker), thread) << worker;
	}
	// An affinity past the last worker binds to the last one.
	EXPECT_EQ(ThreadOfWorker(tasks, 7), ThreadOfWorker(tasks, 2));
	EXPECT_EQ(vx::QueueCall([] { return 6 * 7; }).get(), 42) << "the process's task system, any worker";
}

TEST_F(QueueCallOnWorkers, WhatTheCallCapturesGoesBeforeItsTaskCountsAsDone) {
	for (int round = 0; round < 64; ++round) {
		std::atomic<int> deleted{0};
		vx::QueueCall([held = shared_ptr<Counted>(new Counted(deleted))] {}, round % 3);
		tasks.WaitAllTasks();
		ASSERT_EQ(deleted.load(), 1) << round;
	}
}

TEST_F(QueueCallOnWorkers, ACallGivenASetCountsTowardsIt) {
	shared_ptr<vx::task_set> set(new vx::task_set);
	std::atomic<bool> open{false};
	std::atomic<int> ran{0};
	tasks.add_to_set(set.get());
	for (int i = 0; i < 8; ++i)
		vx::QueueCall(
		    [&] {
			    while (!open.load())
				    vx::YieldThread();
			    ++ran;
		    },
		    vx::any_task_worker, vx::default_task_priority, set.get());
	tasks.complete_set(set.get());
	EXPECT_GT(set->get_count(), 0);
	open = true;
	tasks.wait(set.get());
	EXPECT_EQ(ran.load(), 8);
}

TEST_F(QueueCallOnWorkers, MakeTaskRunsInTheTaskSystemsOwnFormsAndKeepsItsCapturesWithTheTask) {
	std::atomic<int> deleted{0};
	std::atomic<int> order{0};
	int first = -1, second = -1;
	shared_ptr<vx::task> before(vx::MakeTask([&] { first = order++; }));
	shared_ptr<vx::task> after(
	    vx::MakeTask([&, held = shared_ptr<Counted>(new Counted(deleted))] { second = order++; }));
	tasks.queue(before.get(), nullptr, 2);
	tasks.queue_after(after.get(), before.get(), 1);
	tasks.wait(after.get());
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, 1);
	EXPECT_EQ(deleted.load(), 0) << "held while the task lives";
}

} // namespace
