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
	// One unsigned byte: 255 is the highest priority, 0 the lowest.
	const int priorities[] = {10, 15, 15, 13, 0, 255, 9, 13, 10};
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

TEST_F(TaskQueueTest, TakingAPushedTaskLeavesTheOthersInOrder) {
	vx::task_queue::place places[5];
	const int priorities[] = {0, 2, 0, 2, 0};
	for (int i = 0; i < 5; ++i)
		ASSERT_TRUE(queue.push(make(i, priorities[i]), &places[i]));
	EXPECT_TRUE(queue.take(places[3]));
	EXPECT_TRUE(queue.take(places[0]));
	EXPECT_FALSE(queue.take(places[0])); // gone already
	EXPECT_FALSE(queue.holds(places[3]));
	EXPECT_TRUE(queue.holds(places[4]));
	EXPECT_EQ(queue.size(), 3u);
	EXPECT_EQ(static_cast<labelled *>(queue.pop())->label, 1);
	EXPECT_FALSE(queue.take(places[1])); // popped
	EXPECT_EQ(drain(), (std::vector<int>{2, 4}));
	for (const auto &place : places)
		EXPECT_FALSE(queue.holds(place));
}

// A place stays exact while its ring wraps, grows and empties: it never names a later push.
TEST_F(TaskQueueTest, PlacesStayExactAcrossGrowthWrapAroundAndEmptying) {
	std::vector<vx::task_queue::place> places;
	std::vector<int> expected;
	int next = 0;
	for (int round = 0; round < 6; ++round) {
		for (int i = 0; i < 13; ++i) {
			places.emplace_back();
			ASSERT_TRUE(queue.push(make(next++, 1), &places.back()));
		}
		// Take the newest push out of the middle, and pop the oldest ones.
		ASSERT_TRUE(queue.take(places[size_t(next - 2)]));
		for (int i = 0; i < 5; ++i)
			expected.push_back(static_cast<labelled *>(queue.pop())->label);
	}
	for (int label : drain())
		expected.push_back(label);
	EXPECT_EQ(expected.size(), size_t(next - 6));
	for (size_t i = 1; i < expected.size(); ++i)
		EXPECT_LT(expected[i - 1], expected[i]);
	// The ring is empty: no old place matches the next push.
	vx::task_queue::place fresh;
	ASSERT_TRUE(queue.push(make(next, 1), &fresh));
	for (const auto &place : places)
		EXPECT_FALSE(queue.take(place));
	EXPECT_TRUE(queue.take(fresh));
	EXPECT_TRUE(queue.empty());
}

} // namespace
