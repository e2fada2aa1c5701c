// Calls of asynchronous fronts, queued for the worker their target is bound to, run there in
// batches: their order among themselves, across fronts and among the worker's other tasks, the
// worker's urgent work overtaking a long batch, several producers, a producer that never stops, a
// target that moves, and shut-down in the middle of a batch. The targets are fakes that record.

#include "engine/task_system/worker_front.h"

#include "engine/foundation/thread.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vx::future;
using vx::promise;
using vx::shared_ptr;

constexpr int bound_worker = 1;
constexpr int urgent_priority = 128;

// What the calls of every target did, in the order they ran, and on which thread.
struct Journal {
	void Note(int label) {
		std::lock_guard<std::mutex> held(lock);
		labels.push_back(label);
		threads.push_back(vx::CurrentThreadId());
	}
	size_t Count() {
		std::lock_guard<std::mutex> held(lock);
		return labels.size();
	}
	std::vector<int> Labels() {
		std::lock_guard<std::mutex> held(lock);
		return labels;
	}
	std::vector<uint32_t> Threads() {
		std::lock_guard<std::mutex> held(lock);
		return threads;
	}

	std::mutex lock;
	std::vector<int> labels;
	std::vector<uint32_t> threads;
};

// A target bound to a worker, counting how often a call entered it on its thread.
class FakeTarget : public vx::shared_object {
public:
	FakeTarget(Journal &journal, int affinity, std::atomic<int> *deleted = nullptr)
	    : journal(journal), affinity(affinity), deleted(deleted) {}
	~FakeTarget() override {
		if (deleted)
			++*deleted;
	}
	int GetTaskAffinity() const { return affinity.load(); }
	void EnterBoundWorker() { ++entered; }
	vx::bound_calls::route &GetBoundRoute() { return route; }

	Journal &journal;
	std::atomic<int> affinity;
	std::atomic<int> entered{0};

private:
	std::atomic<int> *deleted;
	vx::bound_calls::route route;
};

// A front as a subsystem would write one.
class FakeFront {
public:
	FakeFront(Journal &journal, int affinity, std::atomic<int> *deleted = nullptr)
	    : target(new FakeTarget(journal, affinity, deleted)) {}
	void Note(int label) {
		vx::worker_front<FakeTarget>::Post(target, [t = target.get(), label] { t->journal.Note(label); });
	}
	// Waits until the gate opens, once the call has begun.
	void Hold(int label, promise<void> &entered, const future<void> &gate) {
		vx::worker_front<FakeTarget>::Post(target, [t = target.get(), label, &entered, gate] {
			entered.set_value();
			gate.wait();
			t->journal.Note(label);
		});
	}
	// Notes 1000 + label when the call read the bytes given, every one equal to label, else -label.
	bool Data(int label, const std::vector<unsigned char> &given) {
		const size_t bytes = given.size();
		return vx::worker_front<FakeTarget>::PostWithData(
		    target, bytes,
		    [&](std::byte *to) { std::copy(given.begin(), given.end(), reinterpret_cast<unsigned char *>(to)); },
		    [t = target.get(), label, bytes](const std::byte *data) {
			    const auto *read = reinterpret_cast<const unsigned char *>(data);
			    const bool intact = std::all_of(read, read + bytes, [label](unsigned char b) { return b == label; });
			    t->journal.Note(intact ? 1000 + label : -label);
		    });
	}
	future<int> Count() {
		return vx::worker_front<FakeTarget>::Queue<int>(target, [t = target.get()] { return int(t->journal.Count()); });
	}

	shared_ptr<FakeTarget> target;
};

template <class F> future<void> QueueOnWorker(vx::task_system &tasks, int worker, F f, int priority = 0) {
	struct Call : vx::stored_call_rval<void> {
		explicit Call(F f) : f(f) {}
		void Run() override { vx::detail::complete_with(future, f); }
		F f;
	};
	return tasks.queue_call(new Call(f), worker, priority);
}

std::vector<int> Numbers(int first, int count, int producer = 0) {
	std::vector<int> numbers;
	for (int i = 0; i < count; ++i)
		numbers.push_back(producer * 100000 + first + i);
	return numbers;
}

class WorkerFront : public ::testing::Test {
protected:
	void SetUp() override {
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
	}
	void TearDown() override {
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	// Holds the worker until the gate opens, once it has taken the hold.
	void HoldWorker(int worker) {
		QueueOnWorker(tasks, worker, [g = gate.get_future()] { g.wait(); });
		while (tasks.GetWorkerQueueLength(worker) != 0)
			future<void>().wait_for(1);
	}
	// Every call queued so far on the bound worker has run once this answers.
	std::vector<int> Labels() {
		front.Count().wait();
		return journal.Labels();
	}

	vx::task_system tasks;
	Journal journal;
	FakeFront front{journal, bound_worker};
	promise<void> gate;
};

// Two fronts bound to one worker and the worker's other tasks run in the order they were queued,
// whichever batch the calls fall in.
TEST_F(WorkerFront, CallsOfTwoFrontsAndTheWorkersOtherTasksRunInTheOrderTheyWereQueued) {
	FakeFront second(journal, bound_worker);
	HoldWorker(bound_worker);
	auto other = [this](int label) { QueueOnWorker(tasks, bound_worker, [this, label] { journal.Note(label); }); };
	front.Note(1);
	other(-1);
	second.Note(2);
	front.Note(3);
	second.Note(4);
	other(-2);
	other(-3);
	second.Note(5);
	front.Note(6);
	EXPECT_EQ(vx::bound_calls::GetWaitingCalls(tasks, bound_worker), 6u);
	EXPECT_EQ(vx::bound_calls::GetQueuedDrains(tasks, bound_worker), 3u);
	gate.set_value();
	EXPECT_EQ(Labels(), (std::vector<int>{1, -1, 2, 3, 4, -2, -3, 5, 6}));
	EXPECT_EQ(vx::bound_calls::GetWaitingCalls(tasks, bound_worker), 0u);
	EXPECT_EQ(vx::bound_calls::GetQueuedDrains(tasks, bound_worker), 0u);
	EXPECT_EQ(front.target->entered.load(), 4) << "three notes and the count";
	EXPECT_EQ(second.target->entered.load(), 3);
}

// Urgent work bound to the worker would overtake the waiting calls: a batch lets it run after at
// most one slice.
TEST_F(WorkerFront, UrgentWorkOvertakesALongBatchAfterAtMostOneSlice) {
	promise<void> entered;
	front.Hold(0, entered, gate.get_future());
	entered.get_future().wait();
	for (int i = 1; i <= 1000; ++i)
		front.Note(i);
	std::atomic<size_t> seen{0};
	const future<void> probe = QueueOnWorker(
	    tasks, bound_worker, [&] { seen = journal.Count(); }, urgent_priority);
	gate.set_value();
	probe.wait();
	EXPECT_GE(seen.load(), 1u);
	EXPECT_LE(seen.load(), size_t(vx::bound_calls::slice)) << "the probe waited for the backlog";
	EXPECT_EQ(Labels(), Numbers(0, 1001));
}

TEST_F(WorkerFront, TwoProducersAppendingWhileTheDrainRunsKeepEachOnesOrder) {
	promise<void> entered;
	front.Hold(0, entered, gate.get_future());
	entered.get_future().wait();
	constexpr int per_producer = 2000;
	FakeFront second(journal, bound_worker);
	auto produce = [](FakeFront &to, int producer) {
		for (int i = 0; i < per_producer; ++i)
			to.Note(producer * 100000 + i);
	};
	std::thread first_thread(produce, std::ref(front), 1);
	std::thread second_thread(produce, std::ref(second), 2);
	gate.set_value();
	first_thread.join();
	second_thread.join();
	std::vector<int> of[3];
	for (int label : Labels())
		of[label / 100000].push_back(label);
	EXPECT_EQ(of[0], Numbers(0, 1));
	EXPECT_EQ(of[1], Numbers(0, per_producer, 1));
	EXPECT_EQ(of[2], Numbers(0, per_producer, 2));
	EXPECT_EQ(vx::bound_calls::GetWaitingCalls(tasks, bound_worker), 0u);
}

// A producer that never stops still lets the worker's other tasks run: the calls it queues after
// such a task wait behind it.
TEST_F(WorkerFront, AProducerThatNeverStopsLeavesTheWorkersOtherTasksATurn) {
	promise<void> entered;
	front.Hold(0, entered, gate.get_future());
	entered.get_future().wait();
	for (int i = 1; i <= 100; ++i)
		front.Note(i);
	std::atomic<bool> other_ran{false};
	std::atomic<size_t> seen{0};
	const future<void> other = QueueOnWorker(tasks, bound_worker, [&] {
		seen = journal.Count();
		other_ran = true;
	});
	std::atomic<int> made{0};
	std::thread producer([&] {
		for (int i = 101; !other_ran && i < 2000000; ++i, ++made)
			front.Note(i);
	});
	gate.set_value();
	other.wait();
	producer.join();
	EXPECT_EQ(seen.load(), 101u) << "it ran right after the calls queued before it";
	EXPECT_LT(made.load(), 2000000 - 101);
	EXPECT_EQ(Labels(), Numbers(0, 101 + made.load()));
}

// A target moved to another worker runs there the calls queued before the move, and those made
// after it only once those have run.
TEST_F(WorkerFront, ATargetMovedToAnotherWorkerRunsAllItsCallsThereInOrder) {
	FakeFront moving(journal, 0);
	HoldWorker(0);
	moving.Note(1);
	moving.Note(2);
	moving.target->affinity = bound_worker;
	moving.Note(3);
	const future<int> count = moving.Count();
	front.Note(-1); // another target of the new worker is not held back
	uint32_t bound_thread = 0;
	QueueOnWorker(tasks, bound_worker, [&] { bound_thread = vx::CurrentThreadId(); }).wait();
	// A task of the worker is not ordered with the calls of its targets: wait for the other
	// target's own answer.
	front.Count().wait();
	EXPECT_EQ(journal.Labels(), (std::vector<int>{-1}));
	gate.set_value();
	EXPECT_EQ(count.get(), 4);
	moving.Note(4);
	// The moved target's own answer: its calls drain apart from the other target's.
	moving.Count().wait();
	EXPECT_EQ(journal.Labels(), (std::vector<int>{-1, 1, 2, 3, 4}));
	for (uint32_t thread : journal.Threads())
		EXPECT_EQ(thread, bound_thread);
}

// Workers deleted while a batch runs: its drain finishes it, and every call runs once, in order.
TEST_F(WorkerFront, ShutDownInTheMiddleOfABatchRunsEveryCallOnceInOrder) {
	promise<void> entered;
	front.Hold(0, entered, gate.get_future());
	entered.get_future().wait();
	std::vector<future<int>> counts;
	for (int i = 1; i <= 500; ++i) {
		front.Note(i);
		counts.push_back(front.Count());
	}
	std::thread stopping([this] { tasks.DeleteWorkers(); });
	gate.set_value();
	stopping.join();
	for (int i = 0; i < 500; ++i) {
		ASSERT_TRUE(counts[i].is_ready());
		EXPECT_EQ(counts[i].get(), i + 2);
	}
	// Without workers the calls run at once on this thread.
	front.Note(501);
	EXPECT_EQ(journal.Labels(), Numbers(0, 502));
	EXPECT_EQ(journal.Threads().back(), vx::CurrentThreadId());
	EXPECT_EQ(vx::bound_calls::GetWaitingCalls(tasks, bound_worker), 0u);
}

// A call with data reads the bytes given when it was made, in its turn among the other calls,
// whatever the caller does with them afterwards; large data too, and without workers at once.
TEST_F(WorkerFront, ACallWithDataReadsTheBytesGivenWhenItWasMadeInItsTurn) {
	HoldWorker(bound_worker);
	std::vector<int> expected;
	std::vector<unsigned char> given;
	int label = 0;
	for (size_t bytes : {size_t(0), size_t(1), size_t(100), size_t(560), size_t(4096), size_t(20000)}) {
		front.Note(++label);
		given.assign(bytes, static_cast<unsigned char>(label));
		EXPECT_TRUE(front.Data(label, given));
		given.assign(bytes, 0xEE);
		expected.insert(expected.end(), {label, 1000 + label});
	}
	gate.set_value();
	EXPECT_EQ(Labels(), expected);

	tasks.DeleteWorkers();
	given.assign(300, 7);
	EXPECT_TRUE(front.Data(7, given));
	EXPECT_EQ(journal.Labels().back(), 1007);
	EXPECT_EQ(journal.Threads().back(), vx::CurrentThreadId());
}

// Without workers, and on the target's own worker, a call runs before the form returns.
TEST_F(WorkerFront, CallsRunAtOnceWithoutWorkersAndOnTheTargetsWorker) {
	future<int> inner;
	QueueOnWorker(tasks, bound_worker, [&] {
		front.Note(1);
		inner = front.Count();
	}).wait();
	ASSERT_TRUE(inner.is_ready());
	EXPECT_EQ(inner.get(), 1);
	tasks.DeleteWorkers();
	const future<int> count = front.Count();
	ASSERT_TRUE(count.is_ready());
	EXPECT_EQ(count.get(), 1);
	EXPECT_EQ(front.target->entered.load(), 3);
}

// Each queued call holds its target: a front dropped at once still has its calls run, and the
// target goes with the last of them.
TEST_F(WorkerFront, AQueuedCallHoldsItsTargetUntilItHasRun) {
	std::atomic<int> deleted{0};
	HoldWorker(bound_worker);
	{
		FakeFront dropped(journal, bound_worker, &deleted);
		dropped.Note(1);
		dropped.Note(2);
	}
	EXPECT_EQ(deleted.load(), 0);
	gate.set_value();
	EXPECT_EQ(Labels(), (std::vector<int>{1, 2}));
	EXPECT_EQ(deleted.load(), 1);
}

// Every form of call runs its function once and then releases what its captures own, whether it was
// queued on the worker or ran at once; a call destroyed without running releases them too, and its
// hold of the target. A token shared with the capture shows when the capture is gone.
TEST_F(WorkerFront, EveryFormOfCallReleasesItsCapturesOnceAfterRunningOrWhenDestroyedUnrun) {
	using Front = vx::worker_front<FakeTarget>;
	using Token = std::shared_ptr<int>;
	struct Form {
		const char *name;
		// Makes the call whose function adds 1 to the token's count, keeping the token in its capture.
		void (*make)(const shared_ptr<FakeTarget> &target, const Token &token);
	};
	static const Form forms[] = {
	    {"Post",
	     [](const shared_ptr<FakeTarget> &target, const Token &token) { Front::Post(target, [token] { ++*token; }); }},
	    {"Queue", [](const shared_ptr<FakeTarget> &target,
	                 const Token &token) { Front::Queue<int>(target, [token] { return ++*token; }); }},
	    {"PostWithData",
	     [](const shared_ptr<FakeTarget> &target, const Token &token) {
		     EXPECT_TRUE(Front::PostWithData(
		         target, 64, [](std::byte *to) { std::fill(to, to + 64, std::byte{1}); },
		         [token](const std::byte *data) { *token += int(data[63]); }));
	     }},
	    {"NewPosted",
	     [](const shared_ptr<FakeTarget> &target, const Token &token) {
		     if (!Front::Append(target, [&] { return Front::NewPosted(target, [token] { ++*token; }); }))
			     ++*token;
	     }},
	    {"NewQueued",
	     [](const shared_ptr<FakeTarget> &target, const Token &token) {
		     future<void> done;
		     if (!Front::Append(target, [&] {
			         return Front::NewQueued<void>(
			             target, [token] { ++*token; }, done);
		         }))
			     ++*token;
	     }},
	    {"NewPostedUnheld",
	     [](const shared_ptr<FakeTarget> &target, const Token &token) {
		     if (!Front::Append(target, [&] { return Front::NewPostedUnheld(*target, [token] { ++*token; }); }))
			     ++*token;
	     }},
	};

	for (const Form &form : forms) {
		SCOPED_TRACE(form.name);
		const Token token = std::make_shared<int>(0);
		HoldWorker(bound_worker);
		form.make(front.target, token);
		EXPECT_EQ(*token, 0) << "ran before its turn";
		EXPECT_EQ(token.use_count(), 2) << "the queued call keeps its capture";
		gate.set_value();
		Labels();
		EXPECT_EQ(*token, 1);
		EXPECT_EQ(token.use_count(), 1) << "the capture outlived the call";
		gate = promise<void>();
	}

	tasks.DeleteWorkers();
	for (const Form &form : forms) {
		SCOPED_TRACE(form.name);
		const Token token = std::make_shared<int>(0);
		form.make(front.target, token);
		EXPECT_EQ(*token, 1) << "without workers the call runs at once";
		EXPECT_EQ(token.use_count(), 1);
	}

	// Made and destroyed without running: the captures and the target's hold go with the call.
	const Token token = std::make_shared<int>(0);
	const int32_t holds = front.target->get_refcount();
	vx::bound_calls::call *posted = Front::NewPosted(front.target, [token] { ++*token; });
	vx::bound_calls::call *queued = Front::NewQueued<int>(
	    front.target, [token] { return ++*token; }, future<int>());
	vx::bound_calls::call *unheld = Front::NewPostedUnheld(*front.target, [token] { ++*token; });
	EXPECT_EQ(token.use_count(), 4);
	EXPECT_EQ(front.target->get_refcount(), holds + 2);
	for (vx::bound_calls::call *c : {posted, queued, unheld})
		vx::bound_calls::call::Destroy(c);
	EXPECT_EQ(*token, 0);
	EXPECT_EQ(token.use_count(), 1);
	EXPECT_EQ(front.target->get_refcount(), holds);
}

} // namespace
