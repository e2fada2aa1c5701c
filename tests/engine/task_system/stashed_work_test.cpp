#include "engine/foundation/thread.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/task_system/call_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

// Tasks that tasks queue for any worker wait with the queuing thread, which runs them without the
// system's lock, while idle and waiting threads take from them too.
namespace {

using task_test::call;

// A worker's stashed task blocks until a task stashed behind it has run, by means the system cannot
// see: whatever the worker holds ready for itself, a thread that waits must still find the awaited
// task and run it (or the two wait for each other for ever).
TEST(TaskSystemStashedWork, AWaiterRunsTasksStashedBehindABlockedTask) {
	struct shape {
		int behind;  // tasks queued behind the blocking one
		int awaited; // the one it waits for
	};
	for (const shape s :
	     {shape{1, 0}, shape{2, 0}, shape{8, 0}, shape{8, 3}, shape{40, 0}, shape{40, 15}, shape{40, 39}}) {
		SCOPED_TRACE(::testing::Message() << s.behind << " behind, waiting for #" << s.awaited);
		std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[s.behind]);
		for (int i = 0; i < s.behind; ++i)
			runs[i].store(0);
		std::atomic<bool> blocking{false};
		vx::task_system system;
		system.CreateWorkers(1);
		std::vector<vx::shared_ptr<vx::task>> behind;
		for (int i = 0; i < s.behind; ++i)
			behind.emplace_back(new call([&runs, i] { runs[i].fetch_add(1); }));
		system.queue(new call([&] {
			             system.queue(new call([&] {
				             blocking = true;
				             while (runs[s.awaited].load() == 0)
					             vx::YieldThread();
			             }));
			             for (const vx::shared_ptr<vx::task> &t : behind)
				             system.queue(t.get());
		             }),
		             nullptr, 0);
		// Waiting only once the worker runs the blocking task, with the rest stashed behind it.
		while (!blocking.load())
			vx::YieldThread();
		system.wait(behind[s.awaited].get());
		system.WaitAllTasks();
		for (int i = 0; i < s.behind; ++i)
			EXPECT_EQ(runs[i].load(), 1) << "task #" << i;
	}
}

// A tree of short tasks, each queuing its two children from its run, some yielding their processor
// so that threads run dry and take from each other at every moment: every task runs exactly once,
// whether its owner, a thief or a thread about to sleep took it.
struct tree_run {
	vx::task_system system;
	std::unique_ptr<std::atomic<int>[]> runs;
	int count;
	uint32_t seed;

	explicit tree_run(int levels, uint32_t seed)
	    : runs(new std::atomic<int>[(1 << levels) - 1]), count((1 << levels) - 1), seed(seed) {
		for (int i = 0; i < count; ++i)
			runs[i].store(0);
	}
};

class tree_task : public vx::task {
public:
	tree_task(tree_run &run, int id) : run(run), id(id) {}
	void Run() override {
		run.runs[id].fetch_add(1);
		// A cheap hash of the id and seed picks the tasks that yield.
		if (((uint32_t(id) * 2654435761u) ^ run.seed) % 7 == 0)
			vx::YieldThread();
		for (int child = 2 * id + 1; child <= 2 * id + 2; ++child)
			if (child < run.count)
				run.system.queue(new tree_task(run, child));
	}

private:
	tree_run &run;
	int id;
};

TEST(TaskSystemStashedWork, EveryTaskQueuedByTasksRunsOnceWhileOwnersAndThievesRace) {
	const uint32_t base_seed = std::random_device{}();
	SCOPED_TRACE(::testing::Message() << "base seed " << base_seed);
	constexpr int levels = 10;
	constexpr int rounds = 8;
	for (int workers : {1, 2, 3, 8}) {
		for (int round = 0; round < rounds; ++round) {
			auto run = std::make_unique<tree_run>(levels, base_seed + uint32_t(round));
			run->system.CreateWorkers(workers);
			vx::shared_ptr<vx::task> root(new tree_task(*run, 0));
			// Half the rounds wait for the root alone first, which leaves its children to the workers.
			run->system.queue(root.get());
			if (round % 2)
				run->system.wait(root.get());
			run->system.WaitAllTasks();
			int wrong = 0;
			for (int id = 0; id < run->count; ++id)
				if (run->runs[id].load() != 1)
					++wrong;
			EXPECT_EQ(wrong, 0) << workers << " workers, round " << round << ": " << wrong << " of " << run->count
			                    << " tasks did not run exactly once";
			run->system.DeleteWorkers();
		}
	}
}

} // namespace
