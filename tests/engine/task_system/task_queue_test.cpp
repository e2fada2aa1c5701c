#include "engine/task_system/task_queue.h"
#include "engine/task_system/task_set.h"
#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class labelled : public vx::task {
public:
	explicit labelled(int label) : label(label) {}
	void Run() override {}
	int label;
};

// The queue is filled through a task system without workers would run everything at once, so the
// order is checked on the queue itself; priorities are set by queuing each task once beforehand.
class TaskQueueTest : public testing::Test {
protected:
	labelled *make(int label, int priority, vx::task_set *set = nullptr) {
		auto *t = new labelled(label);
		held.emplace_back(t);
		system.queue(t, set, vx::any_task_worker, priority); // runs at once, stores priority and set
		return t;
	}
	std::vector<int> drain() {
		std::vector<int> order;
		while (vx::task *t = queue.pop())
			order.push_back(static_cast<labelled *>(t)->label);
		return order;
	}

	vx::task_system system;
	vx::task_queue queue;
	std::vector<vx::shared_ptr<labelled>> held;
};

TEST_F(TaskQueueTest, HigherPriorityFirstThenArrivalOrder) {
	const int priorities[] = {0, 5, 5, 3, -128, 127, -1, 3, 0};
	for (int i = 0; i < 9; ++i)
		ASSERT_TRUE(queue.push(make(i, priorities[i])));
	EXPECT_EQ(queue.size(), 9u);
	EXPECT_EQ(drain(), (std::vector<int>{5, 1, 2, 3, 7, 0, 8, 6, 4}));
	EXPECT_TRUE(queue.empty());
	EXPECT_EQ(queue.pop(), nullptr);
}

TEST_F(TaskQueueTest, KeepsOrderAcrossGrowthAndWrapAround) {
	std::vector<int> expected;
	int next = 0;
	// Interleave pushes and pops so that the ring wraps before it grows.
	for (int round = 0; round < 6; ++round) {
		for (int i = 0; i < 13; ++i)
			ASSERT_TRUE(queue.push(make(next++, 1)));
		for (int i = 0; i < 7; ++i)
			expected.push_back(static_cast<labelled *>(queue.pop())->label);
	}
	std::vector<int> rest = drain();
	expected.insert(expected.end(), rest.begin(), rest.end());
	ASSERT_EQ(expected.size(), size_t(next));
	for (int i = 0; i < next; ++i)
		EXPECT_EQ(expected[i], i);
}

TEST_F(TaskQueueTest, TakingTheFirstTaskOfASetLeavesTheOthersInOrder) {
	vx::shared_ptr<vx::task_set> a(new vx::task_set), b(new vx::task_set);
	queue.push(make(0, 0, a.get()));
	queue.push(make(1, 2, b.get()));
	queue.push(make(2, 0, b.get()));
	queue.push(make(3, 2, a.get()));
	queue.push(make(4, 0, a.get()));
	vx::task *first_a = queue.take_first_of(a.get());
	ASSERT_NE(first_a, nullptr);
	EXPECT_EQ(static_cast<labelled *>(first_a)->label, 3);
	EXPECT_EQ(static_cast<labelled *>(queue.take_first_of(a.get()))->label, 0);
	vx::shared_ptr<vx::task_set> unused(new vx::task_set);
	EXPECT_EQ(queue.take_first_of(unused.get()), nullptr);
	EXPECT_EQ(queue.size(), 3u);
	EXPECT_EQ(drain(), (std::vector<int>{1, 2, 4}));
}

} // namespace
