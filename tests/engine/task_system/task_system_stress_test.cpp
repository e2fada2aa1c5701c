#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

// Random work thrown at the task system: tasks that queue tasks bound to random workers (some past
// the last worker), into sets, behind sets and after other tasks, and that wait for what they
// queued; the workers are deleted (and sometimes created again) at a random moment. Every task must
// run exactly once and every wait must return. The seed is printed on failure.
namespace {

constexpr int iterations = 24;
constexpr int roots_per_iteration = 80;
constexpr int task_capacity = 4000;
constexpr int max_depth = 3;

struct stress_run {
	vx::task_system system;
	std::unique_ptr<std::atomic<int>[]> runs { new std::atomic<int>[ task_capacity ] };
	std::atomic<int> next_id{0};

	stress_run() {
		for (int i = 0; i < task_capacity; ++i)
			runs[i].store(0);
	}
	// -1 once the run has handed out every id.
	int new_id() {
		const int id = next_id.fetch_add(1);
		return id < task_capacity ? id : -1;
	}
	int issued() const { return std::min(next_id.load(), task_capacity); }
};

int random_affinity(std::mt19937 &rng) {
	// Any worker half the time; otherwise one of 18 indices, so that -1 (any), real workers and
	// indices past the last worker all occur.
	return rng() % 2 ? int(vx::any_task_worker) : int(rng() % 18) - 1;
}

class stress_task : public vx::task {
public:
	stress_task(stress_run &run, int id, uint32_t seed, int depth) : run(run), id(id), seed(seed), depth(depth) {}

	void Run() override {
		run.runs[id].fetch_add(1);
		if (depth >= max_depth)
			return;
		std::mt19937 rng(seed);
		vx::task_system &system = run.system;
		vx::shared_ptr<vx::task_set> set(new vx::task_set), after(new vx::task_set);
		std::vector<vx::shared_ptr<vx::task>> children;
		const int count = int(rng() % 5);
		for (int i = 0; i < count; ++i) {
			const int child_id = run.new_id();
			if (child_id < 0)
				break;
			vx::shared_ptr<vx::task> child(new stress_task(run, child_id, rng(), depth + 1));
			const int affinity = random_affinity(rng);
			const int priority = int(rng() % 5) - 2;
			switch (rng() % 5) {
			case 0: system.queue(child.get(), nullptr, affinity, priority); break;
			case 1: system.queue(child.get(), set.get(), affinity, priority); break;
			case 2: system.queue(child.get(), after.get(), affinity, priority); break;
			case 3:
				// Starts once the set has completed, and counts towards it.
				system.queue(child.get(), after.get(), set.get(), affinity, priority);
				break;
			default:
				if (children.empty())
					system.queue(child.get(), set.get(), affinity, priority);
				else
					system.queue_after(child.get(), children.back().get(), affinity, priority);
				break;
			}
			children.push_back(child);
		}
		switch (rng() % 4) {
		case 0: system.wait(set.get()); break;
		case 1: system.wait(after.get()); break;
		case 2:
			if (!children.empty())
				system.wait(children[rng() % children.size()].get());
			break;
		default: break; // returns without waiting
		}
	}

private:
	stress_run &run;
	int id;
	uint32_t seed;
	int depth;
};

TEST(TaskSystemStress, EveryTaskRunsOnceAndEveryWaitReturns) {
	const uint32_t base_seed = std::random_device{}();
	SCOPED_TRACE(::testing::Message() << "base seed " << base_seed);
	for (int iteration = 0; iteration < iterations; ++iteration) {
		std::mt19937 rng(base_seed + uint32_t(iteration));
		auto run = std::make_unique<stress_run>();
		vx::task_system &system = run->system;
		system.CreateWorkers(1 + int(rng() % 16));
		const int delete_at = int(rng() % roots_per_iteration);
		const int create_again_at = delete_at + int(rng() % roots_per_iteration);
		vx::shared_ptr<vx::task_set> roots(new vx::task_set);
		for (int i = 0; i < roots_per_iteration; ++i) {
			if (i == delete_at)
				system.DeleteWorkers();
			if (i == create_again_at)
				system.CreateWorkers(1 + int(rng() % 16));
			const int id = run->new_id();
			ASSERT_GE(id, 0);
			vx::shared_ptr<vx::task> root(new stress_task(*run, id, rng(), 0));
			system.queue(root.get(), rng() % 2 ? roots.get() : nullptr, random_affinity(rng), int(rng() % 3));
			if (rng() % 8 == 0)
				system.wait(root.get());
		}
		system.wait(roots.get());
		system.DeleteWorkers();
		system.WaitAllTasks();
		const int issued = run->issued();
		int wrong = 0;
		for (int id = 0; id < issued; ++id)
			if (run->runs[id].load() != 1)
				++wrong;
		EXPECT_EQ(wrong, 0) << "iteration " << iteration << ": " << wrong << " of " << issued
		                    << " tasks did not run exactly once";
	}
}

} // namespace
