#include "engine/foundation/thread.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/task_system/call_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using task_test::call;

// Holds workers busy until opened.
class gate {
public:
	void open() {
		std::lock_guard<std::mutex> guard(lock);
		is_open = true;
		changed.notify_all();
	}
	void pass() {
		std::unique_lock<std::mutex> held(lock);
		++waiting;
		changed.notify_all();
		changed.wait(held, [this] { return is_open; });
	}
	// Until n threads are held at the gate.
	void wait_for_waiting(int n) {
		std::unique_lock<std::mutex> held(lock);
		changed.wait(held, [this, n] { return waiting >= n; });
	}

private:
	std::mutex lock;
	std::condition_variable changed;
	bool is_open = false;
	int waiting = 0;
};

// Records the order in which tasks ran and on which thread.
class journal {
public:
	void note(int label) {
		std::lock_guard<std::mutex> guard(lock);
		labels.push_back(label);
		threads.push_back(vx::CurrentThreadId());
	}
	std::vector<int> get_labels() {
		std::lock_guard<std::mutex> guard(lock);
		return labels;
	}
	uint32_t thread_of(int label) {
		std::lock_guard<std::mutex> guard(lock);
		for (size_t i = 0; i < labels.size(); ++i)
			if (labels[i] == label)
				return threads[i];
		return 0;
	}

private:
	std::mutex lock;
	std::vector<int> labels;
	std::vector<uint32_t> threads;
};

int square(int v) { return v * v; }

TEST(TaskSystem, WithoutWorkersTasksRunBeforeQueueingReturns) {
	vx::task_system system;
	vx::future<int> result = system.queue_call(new vx::static_call1<int, int>(&square, 7));
	EXPECT_TRUE(result.is_ready());
	EXPECT_EQ(result.get(), 49);
	int runs = 0;
	system.queue(new call([&] { ++runs; }), nullptr, 5, 3);
	EXPECT_EQ(runs, 1);
	system.WaitAllTasks();
}

TEST(TaskSystem, SharedTasksRunByPriorityThenArrival) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate g;
	journal j;
	system.queue(new call([&] { g.pass(); }));
	g.wait_for_waiting(1);
	// Priorities are one unsigned byte: 255 is the highest, 128 above the default 0.
	const int priorities[] = {0, 255, 255, 128};
	for (int i = 0; i < 4; ++i)
		system.queue(new call([&j, i] { j.note(i); }), nullptr, vx::any_task_worker, priorities[i]);
	// A future wait does not help, so the worker alone runs the queue.
	vx::future<int> last = system.queue_call(new vx::static_call1<int, int>(&square, 2), vx::any_task_worker, 0);
	g.open();
	last.wait();
	EXPECT_EQ(j.get_labels(), (std::vector<int>{1, 2, 3, 0}));
}

TEST(TaskSystem, AffinityPastTheLastWorkerBindsToTheLastWorker) {
	vx::task_system system;
	system.CreateWorkers(4);
	ASSERT_EQ(system.GetWorkerCount(), 4u);
	journal j;
	const int affinities[] = {3, 7, -2};
	std::vector<vx::shared_ptr<vx::task>> tasks;
	for (int i = 0; i < 3; ++i) {
		tasks.emplace_back(new call([&j, i] { j.note(i); }));
		system.queue(tasks.back().get(), nullptr, affinities[i]);
	}
	vx::shared_ptr<vx::task> any(new call([] {}));
	system.queue(any.get());
	system.WaitAllTasks();
	for (auto &t : tasks)
		EXPECT_EQ(t->get_affinity(), 3);
	EXPECT_EQ(any->get_affinity(), vx::any_task_worker);
	EXPECT_NE(j.thread_of(0), 0u);
	EXPECT_EQ(j.thread_of(1), j.thread_of(0));
	EXPECT_EQ(j.thread_of(2), j.thread_of(0));
}

TEST(TaskSystem, TaskBoundToTheQueuingWorkerRunsNested) {
	vx::task_system system;
	system.CreateWorkers(2);
	std::atomic<bool> inner_ran{false};
	std::atomic<bool> ran_before_return{false};
	system.queue(new call([&] {
		             system.queue(new call([&] { inner_ran = true; }), nullptr, 1);
		             ran_before_return = inner_ran.load();
	             }),
	             nullptr, 1);
	system.WaitAllTasks();
	EXPECT_TRUE(ran_before_return);
}

TEST(TaskSystem, TaskAfterASetWaitsForItsCompletion) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> first(new vx::task_set), second(new vx::task_set);
	gate g;
	journal j;
	system.queue(new call([&] {
		             g.pass();
		             j.note(1);
	             }),
	             first.get());
	vx::shared_ptr<vx::task> parked(new call([&] { j.note(2); }));
	system.queue(parked.get(), first.get(), second.get());
	EXPECT_EQ(first->get_count(), 1);
	EXPECT_EQ(second->get_count(), 0); // parked: not counted yet
	EXPECT_TRUE(system.is_pending(parked.get()));
	g.open();
	system.wait(first.get());
	system.wait(parked.get());
	EXPECT_EQ(j.get_labels(), (std::vector<int>{1, 2}));
	EXPECT_EQ(parked->get_set(), second.get());

	// An after-set that is not active (completed, or never used) lets the task start at once.
	vx::shared_ptr<vx::task_set> unused(new vx::task_set);
	vx::shared_ptr<vx::task> now(new call([&] { j.note(3); }));
	system.queue(now.get(), first.get(), nullptr);
	system.queue(new call([&] { j.note(4); }), unused.get(), nullptr);
	system.WaitAllTasks();
	EXPECT_EQ(j.get_labels().size(), 4u);
}

TEST(TaskSystem, ParkedTaskOfTheSameSetKeepsItPending) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> set(new vx::task_set);
	journal j;
	gate g;
	system.queue(new call([&] {
		             g.pass();
		             j.note(1);
	             }),
	             set.get());
	system.queue(new call([&] { j.note(2); }), set.get(), set.get());
	g.open();
	system.wait(set.get());
	EXPECT_EQ(j.get_labels(), (std::vector<int>{1, 2}));
	EXPECT_EQ(set->get_count(), 0);
}

TEST(TaskSystem, ParentSetCompletesOnlyAfterItsChildren) {
	vx::task_system system;
	system.CreateWorkers(3);
	vx::shared_ptr<vx::task_set> parent(new vx::task_set), child_a(new vx::task_set), child_b(new vx::task_set);
	gate g;
	std::atomic<int> children_done{0};
	// Linked before their work is queued: a child that has completed already releases no parent.
	system.link_sets(child_a.get(), parent.get());
	system.link_sets(child_b.get(), parent.get());
	system.queue(new call([&] {
		             g.pass();
		             ++children_done;
	             }),
	             child_a.get());
	system.queue(new call([&] { ++children_done; }), child_b.get());
	std::atomic<bool> parent_seen_done{false};
	system.queue(new call([&] { parent_seen_done = children_done.load() == 2; }), parent.get(), nullptr);
	g.open();
	system.wait(parent.get());
	EXPECT_EQ(children_done.load(), 2);
	system.WaitAllTasks();
	EXPECT_TRUE(parent_seen_done);
	system.wait(parent.get()); // completed: returns at once
}

TEST(TaskSystem, TaskAfterATaskRunsOnceItHasRunAndJoinsItsSet) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> set(new vx::task_set);
	gate g;
	journal j;
	vx::shared_ptr<vx::task> first(new call([&] {
		g.pass();
		j.note(1);
	}));
	system.queue(first.get(), set.get());
	vx::shared_ptr<vx::task> second(new call([&] { j.note(2); }));
	system.queue_after(second.get(), first.get());
	EXPECT_TRUE(system.is_pending(second.get()));
	g.open();
	system.wait(set.get());
	EXPECT_FALSE(system.is_pending(first.get()));
	EXPECT_FALSE(system.is_pending(second.get()));
	EXPECT_EQ(j.get_labels(), (std::vector<int>{1, 2}));
	EXPECT_EQ(second->get_set(), set.get());

	// After a task that already ran: queued at once.
	system.queue_after(new call([&] { j.note(3); }), first.get());
	system.wait(set.get());
	EXPECT_EQ(j.get_labels().size(), 3u);
}

TEST(TaskSystem, WaitOnATaskHelpsAndReturnsOnceItRan) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate g;
	system.queue(new call([&] { g.pass(); }));
	g.wait_for_waiting(1);
	std::atomic<bool> ran{false};
	vx::shared_ptr<vx::task> t(new call([&] { ran = true; }));
	system.queue(t.get());
	// The only worker is held: the waiting thread runs the task itself.
	system.wait(t.get());
	EXPECT_TRUE(ran);
	g.open();
	system.WaitAllTasks();
}

TEST(TaskSystem, WaitingWorkerRunsItsOwnQueue) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> set(new vx::task_set);
	gate g;
	std::atomic<bool> waited{false};
	system.queue(new call([&] {
		             g.pass();
		             system.wait(set.get());
		             waited = true;
	             }),
	             nullptr, 0);
	// Bound to the worker that is about to wait for it.
	system.queue(new call([] {}), set.get(), 0);
	g.open();
	system.WaitAllTasks();
	EXPECT_TRUE(waited);
}

// A finished task that the system alone holds lets go of what it captured before a wait for all
// tasks, or for its set, can return: the waiter may destroy what the tasks worked on. Each capture
// takes a moment to let go, so that a waiter woken too early finds it still alive. Tasks are queued
// from outside the workers and from inside a task.
TEST(TaskSystem, WaitsReturnOnceTheFinishedTasksLetGoOfTheirCaptures) {
	for (int workers : {0, 1, 2, 4})
		for (bool wait_for_set : {false, true})
			for (bool from_a_task : {false, true}) {
				vx::task_system system;
				system.CreateWorkers(workers);
				vx::shared_ptr<vx::task_set> set(new vx::task_set);
				std::atomic<int> alive{0};
				auto queue_some = [&] {
					for (int i = 0; i < 16; ++i) {
						++alive;
						std::shared_ptr<int> capture(new int(i), [&alive](int *value) {
							std::this_thread::sleep_for(std::chrono::microseconds(500));
							delete value;
							--alive;
						});
						system.queue(new call([capture] { EXPECT_GE(*capture, 0); }), set.get());
					}
				};
				if (from_a_task)
					system.queue(new call(queue_some), set.get());
				else
					queue_some();
				if (wait_for_set)
					system.wait(set.get());
				else
					system.WaitAllTasks();
				EXPECT_EQ(alive.load(), 0)
				    << workers << " workers, waiting for the " << (wait_for_set ? "set" : "tasks")
				    << (from_a_task ? ", queued from a task" : "");
				system.WaitAllTasks();
			}
}

TEST(TaskSystem, WaitAllTasksFromTasksDoesNotWaitForItself) {
	vx::task_system system;
	system.CreateWorkers(2);
	std::atomic<int> returned{0};
	for (int i = 0; i < 2; ++i)
		system.queue(new call([&] {
			system.queue(new call([] {}));
			system.WaitAllTasks();
			++returned;
		}));
	system.WaitAllTasks();
	EXPECT_EQ(returned.load(), 2);

	vx::task_system inline_system;
	inline_system.queue(new call([&] {
		inline_system.WaitAllTasks();
		++returned;
	}));
	EXPECT_EQ(returned.load(), 3);
}

TEST(TaskSystem, DeleteWorkersRunsEveryQueuedTask) {
	vx::task_system system;
	system.CreateWorkers(2);
	gate g;
	journal j;
	std::atomic<uint32_t> worker0{0};
	system.queue(new call([&] { worker0 = vx::CurrentThreadId(); }), nullptr, 0);
	system.WaitAllTasks();
	system.queue(new call([&] { g.pass(); }), nullptr, 0);
	system.queue(new call([&] { g.pass(); }), nullptr, 1);
	std::vector<vx::future<int>> results;
	for (int i = 0; i < 20; ++i)
		results.push_back(system.queue_call(new vx::static_call1<int, int>(&square, i)));
	for (int i = 0; i < 5; ++i)
		system.queue(new call([&j, i] { j.note(100 + i); }), nullptr, 0);

	class opener : public vx::thread {
	public:
		gate *g;
		~opener() override { Join(); }

	protected:
		void Run() override {
			vx::ThreadSleep(20);
			g->open();
		}
	} late;
	late.g = &g;
	ASSERT_TRUE(late.Start());
	system.DeleteWorkers();
	EXPECT_EQ(system.GetWorkerCount(), 0u);
	for (int i = 0; i < 20; ++i) {
		ASSERT_TRUE(results[i].is_ready());
		EXPECT_EQ(results[i].get(), i * i);
	}
	// Tasks bound to worker 0 ran there, before it stopped.
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(j.thread_of(100 + i), worker0.load());
	system.WaitAllTasks();
}

TEST(TaskSystem, DeleteWorkersOnAWorkerIsRefused) {
	vx::task_system system;
	system.CreateWorkers(2);
	system.queue(new call([&] { system.DeleteWorkers(); }), nullptr, 1);
	system.WaitAllTasks();
	EXPECT_EQ(system.GetWorkerCount(), 2u);
	system.CreateWorkers(3); // workers exist: nothing happens
	EXPECT_EQ(system.GetWorkerCount(), 2u);
}

TEST(TaskSystem, NullTaskIsReportedAndIgnored) {
	vx::task_system system;
	system.queue(nullptr);
	system.WaitAllTasks();
}

// Many threads queue tasks (shared, bound, in sets, after sets) while workers come and go: every
// task runs exactly once and every future becomes ready.
TEST(TaskSystem, NothingIsLostWhileWorkersStartAndStop) {
	vx::task_system system;
	std::atomic<int> ran{0};
	constexpr int producers = 4;
	constexpr int per_producer = 400;

	class producer : public vx::thread {
	public:
		vx::task_system *system = nullptr;
		std::atomic<int> *ran = nullptr;
		std::vector<vx::future<int>> futures;
		~producer() override { Join(); }

	protected:
		void Run() override {
			vx::shared_ptr<vx::task_set> set(new vx::task_set);
			vx::shared_ptr<vx::task_set> later(new vx::task_set);
			for (int i = 0; i < per_producer; ++i) {
				std::atomic<int> *counter = ran;
				switch (i % 4) {
				case 0: system->queue(new call([counter] { ++*counter; }), set.get()); break;
				case 1: system->queue(new call([counter] { ++*counter; }), nullptr, i % 3, i % 7); break;
				case 2: system->queue(new call([counter] { ++*counter; }), set.get(), later.get()); break;
				default:
					futures.push_back(system->queue_call(new vx::static_call1<int, int>(&square, i)));
					++*counter;
					break;
				}
			}
			system->wait(set.get());
			system->wait(later.get());
		}
	} threads[producers];

	for (auto &p : threads) {
		p.system = &system;
		p.ran = &ran;
		ASSERT_TRUE(p.Start());
	}
	for (int round = 0; round < 6; ++round) {
		system.CreateWorkers(1 + round % 3);
		vx::ThreadSleep(1);
		system.DeleteWorkers();
	}
	for (auto &p : threads)
		p.Join();
	system.WaitAllTasks();
	EXPECT_EQ(ran.load(), producers * per_producer);
	for (auto &p : threads)
		for (auto &f : p.futures)
			EXPECT_TRUE(f.is_ready());
}

// Workers that have just run out of work, and are between their last look for more and going idle,
// still take a task bound to them and still stop when asked: round after round, a few tasks, then
// one bound to a worker, then the workers go. A worker that missed either would hang the round.
TEST(TaskSystem, WorkersThatJustRanOutOfWorkTakeBoundTasksAndStop) {
	vx::task_system system;
	std::atomic<int> ran{0};
	int queued = 0;
	for (int round = 0; round < 300; ++round) {
		const int workers = 1 + round % 3;
		system.CreateWorkers(workers);
		for (int i = 0; i < round % 5; ++i, ++queued)
			system.queue(new call([&ran] { ++ran; }));
		system.WaitAllTasks();
		system.queue(new call([&ran] { ++ran; }), nullptr, round % workers);
		++queued;
		system.WaitAllTasks();
		system.DeleteWorkers();
	}
	EXPECT_EQ(ran.load(), queued);
}

TEST(TaskSystem, ManySetsCompleteUnderContention) {
	vx::task_system system;
	system.CreateWorkers(4);
	std::atomic<int> ran{0};
	for (int round = 0; round < 50; ++round) {
		vx::shared_ptr<vx::task_set> parent(new vx::task_set);
		vx::shared_ptr<vx::task_set> children[3] = {new vx::task_set, new vx::task_set, new vx::task_set};
		// The parent's own guard: a child that finishes before the next one is linked must not
		// complete it.
		system.add_to_set(parent.get());
		for (auto &child : children) {
			// A guard unit keeps the child from completing while its tasks are still being queued.
			system.add_to_set(child.get());
			system.link_sets(child.get(), parent.get());
			for (int i = 0; i < 10; ++i)
				system.queue(new call([&] { ++ran; }), child.get(), vx::any_task_worker, i % 3);
			system.complete_set(child.get());
		}
		system.complete_set(parent.get());
		system.wait(parent.get());
		EXPECT_EQ(ran.load(), (round + 1) * 30);
	}
}

// Opens a gate from another thread after a pause, so that the waits of the test have begun. The
// tests pass at any timing; the pause only makes the late arrival the likely case.
class late_opener : public vx::thread {
public:
	explicit late_opener(std::function<void()> action) : action(std::move(action)) {}
	~late_opener() override { Join(); }

protected:
	void Run() override {
		vx::ThreadSleep(50);
		action();
	}

private:
	std::function<void()> action;
};

// A worker inside a wait runs work that arrives after the wait began: bound to it, or for any
// worker while no other worker is free. The main thread waits on a future, which helps no one.
TEST(TaskSystem, WaitingWorkerTakesWorkThatArrivesLater) {
	for (int affinity : {0, int(vx::any_task_worker)}) {
		SCOPED_TRACE(affinity);
		vx::task_system system;
		system.CreateWorkers(1);
		vx::shared_ptr<vx::task_set> set(new vx::task_set);
		system.add_to_set(set.get()); // guard: the set stays pending until the late work is queued
		std::atomic<bool> waited{false};
		system.queue(new call([&] {
			             system.wait(set.get());
			             waited = true;
		             }),
		             nullptr, 0);
		vx::future<int> late_result(nullptr);
		late_opener late([&] {
			late_result = system.queue_call(new vx::static_call1<int, int>(&square, 5), set.get(), affinity);
			system.complete_set(set.get());
		});
		ASSERT_TRUE(late.Start());
		late.Join();
		// Only the waiting worker can run it.
		EXPECT_EQ(late_result.get(), 25);
		system.DeleteWorkers();
		EXPECT_TRUE(waited);
	}
}

// A running task queues work bound to a worker that has already stopped and waits for it, while
// DeleteWorkers waits for that task.
TEST(TaskSystem, DeleteWorkersCompletesWhenATaskWaitsForWorkOfAStoppedWorker) {
	vx::task_system system;
	system.CreateWorkers(2);
	gate g;
	std::atomic<bool> inner_ran{false};
	system.queue(new call([&] {
		             g.pass();
		             vx::shared_ptr<vx::task> inner(new call([&] { inner_ran = true; }));
		             system.queue(inner.get(), nullptr, 0);
		             system.wait(inner.get());
	             }),
	             nullptr, 1);
	g.wait_for_waiting(1);
	late_opener late([&] { g.open(); });
	ASSERT_TRUE(late.Start());
	system.DeleteWorkers();
	EXPECT_TRUE(inner_ran);
	EXPECT_EQ(system.GetWorkerCount(), 0u);
}

// Worker indices must fit the byte that stores an affinity.
TEST(TaskSystem, WorkerCountIsCappedSoThatEveryAffinityFits) {
	vx::task_system system;
	system.CreateWorkers(200);
	ASSERT_EQ(system.GetWorkerCount(), uint32_t(vx::task_system::max_task_workers));
	const int affinities[] = {-2, 127, 128, 200, 300, -129, 1000};
	std::vector<vx::shared_ptr<vx::task>> tasks;
	std::atomic<int> ran{0};
	for (int affinity : affinities) {
		tasks.emplace_back(new call([&] { ++ran; }));
		system.queue(tasks.back().get(), nullptr, affinity);
	}
	system.queue(new call([&] { ++ran; }), nullptr, 5);
	system.WaitAllTasks();
	EXPECT_EQ(ran.load(), 8);
	for (auto &t : tasks)
		EXPECT_EQ(t->get_affinity(), 127);
}

// The count of tasks parked after one task is not held in a small field.
TEST(TaskSystem, EveryTaskQueuedAfterOneTaskRuns) {
	for (int count : {1, 65535, 65536, 65537}) {
		SCOPED_TRACE(count);
		vx::task_system system; // without workers: the first task is pending while it runs
		int ran = 0;
		vx::shared_ptr<vx::task> first;
		first = new call([&] {
			for (int i = 0; i < count; ++i)
				system.queue_after(new call([&] { ++ran; }), first.get());
			EXPECT_EQ(ran, 0);
		});
		system.queue(first.get());
		EXPECT_EQ(ran, count);
		first = nullptr;
	}
}

// Linking a child set that has completed already leaves the parent free to complete.
TEST(TaskSystem, CompletedChildSetHoldsNoParentBack) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> parent(new vx::task_set), child(new vx::task_set);
	system.queue(new call([] {}), child.get());
	system.wait(child.get());
	system.link_sets(child.get(), parent.get());
	EXPECT_EQ(parent->get_count(), 0);
	std::atomic<bool> ran{false};
	system.queue(new call([&] { ran = true; }), parent.get());
	system.wait(parent.get());
	EXPECT_TRUE(ran);
	EXPECT_EQ(parent->get_count(), 0);
}

// Tasks left parked when the system goes (behind a set that never completes, and chained after
// those) are released unrun.
TEST(TaskSystem, ParkedChainsAreReleasedWithTheSystem) {
	std::atomic<int> ran{0};
	{
		vx::task_system system;
		vx::shared_ptr<vx::task_set> never(new vx::task_set);
		system.add_to_set(never.get());
		vx::shared_ptr<vx::task> head(new call([&] { ++ran; }));
		system.queue(head.get(), never.get(), nullptr);
		vx::task *previous = head.get();
		for (int i = 0; i < 100000; ++i) {
			auto *next = new call([&] { ++ran; });
			system.queue_after(next, previous);
			previous = next;
		}
	}
	EXPECT_EQ(ran.load(), 0);
}

// Units that were never counted in, a set linked to itself and a null set are refused: the set
// still completes when its real work is done.
TEST(TaskSystem, MisusedSetCountsAreRefused) {
	vx::task_system system;
	system.CreateWorkers(2);
	vx::shared_ptr<vx::task_set> set(new vx::task_set);
	EXPECT_EQ(system.complete_set(set.get()), 0);
	EXPECT_EQ(set->get_count(), 0);
	EXPECT_EQ(system.complete_set(nullptr), 0);
	system.link_sets(set.get(), set.get());
	EXPECT_EQ(set->get_count(), 0);
	std::atomic<bool> ran{false};
	system.queue(new call([&] { ran = true; }), set.get());
	system.wait(set.get());
	EXPECT_TRUE(ran);
	EXPECT_EQ(set->get_count(), 0);
}

} // namespace

// The only worker is held until a task behind it runs: the thread in WaitAllTasks must run it.
TEST(TaskSystem, WaitAllTasksRunsWorkThatTheHeldWorkersCannotTake) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate held;
	std::atomic<int> ran{0};
	system.queue(new call([&] { held.pass(); }));
	held.wait_for_waiting(1);
	for (int i = 0; i < 100; ++i)
		system.queue(new call([&] { ++ran; }));
	system.queue(new call([&] { held.open(); }));
	system.WaitAllTasks();
	EXPECT_EQ(ran.load(), 100);
	system.DeleteWorkers();
}

// Small tasks come from the task pool and larger ones from the heap; both are freed through the
// base class, in waves larger than the pool's first chunk, from several threads.
template <size_t Padding> class padded_task : public vx::task {
public:
	explicit padded_task(std::atomic<int> &ran) : ran(ran) {}
	void Run() override {
		padding[Padding - 1] = 1;
		++ran;
	}

private:
	std::atomic<int> &ran;
	char padding[Padding] = {};
};

TEST(TaskSystem, TasksOfEverySizeAreAllocatedAndFreedInWaves) {
	vx::task_system system;
	system.CreateWorkers(4);
	std::atomic<int> ran{0};
	vx::shared_ptr<vx::task_set> start(new vx::task_set);
	for (int wave = 0; wave < 3; ++wave) {
		system.add_to_set(start.get());
		for (int i = 0; i < 5000; ++i) {
			system.queue(new padded_task<1>(ran), start.get(), nullptr);
			system.queue(new padded_task<60>(ran), start.get(), nullptr);
			system.queue(new padded_task<300>(ran), start.get(), nullptr);
		}
		system.complete_set(start.get());
		system.WaitAllTasks();
		EXPECT_EQ(ran.load(), 15000 * (wave + 1));
	}
	system.DeleteWorkers();
}

// Work that a worker's task queues for any worker while every worker is busy stays with that
// worker; whoever has nothing else to do takes it from there, even while the queuing task waits for
// it by means the system cannot see.
TEST(TaskSystem, WorkQueuedByABlockedTaskIsTakenByWhoeverIsFree) {
	enum class rescuer { other_worker, waiting_for_all, waiting_for_the_task };
	for (rescuer who : {rescuer::other_worker, rescuer::waiting_for_all, rescuer::waiting_for_the_task}) {
		SCOPED_TRACE(int(who));
		vx::task_system system;
		system.CreateWorkers(who == rescuer::other_worker ? 2 : 1);
		gate held, child_ran, child_queued;
		if (who == rescuer::other_worker) {
			system.queue(new call([&] { held.pass(); }), nullptr, 1);
			held.wait_for_waiting(1);
		}
		vx::shared_ptr<vx::task> child(new call([&] { child_ran.open(); }));
		system.queue(new call([&] {
			             system.queue(child.get());
			             child_queued.open();
			             child_ran.pass();
		             }),
		             nullptr, 0);
		// The wait for all tasks may begin before the work it has to run is queued.
		if (who != rescuer::waiting_for_all)
			child_queued.pass();
		if (who == rescuer::other_worker)
			held.open();
		if (who == rescuer::waiting_for_the_task)
			system.wait(child.get());
		system.WaitAllTasks();
		EXPECT_FALSE(system.is_pending(child.get()));
	}
}

// A worker runs what its task queued for any worker, but never before work bound to it or shared
// work of a higher priority.
TEST(TaskSystem, QueuedByATaskRunsAfterBoundAndHigherPriorityWork) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate queued_own, queued_others;
	journal j;
	vx::shared_ptr<vx::task> first(new call([&] { j.note(1); }));
	vx::shared_ptr<vx::task> second(new call([&] { j.note(2); }));
	std::promise<void> done;
	system.queue(new call([&] {
		system.queue(first.get());
		system.queue_after(second.get(), first.get());
		queued_own.open();
		queued_others.pass();
	}));
	queued_own.pass();
	system.queue(new call([&] { j.note(3); }), nullptr, vx::any_task_worker, 1);
	system.queue(new call([&] { j.note(4); }), nullptr, 0);
	// A plain wait does not help (a wait for all tasks would), so the worker alone runs the queue.
	system.queue_after(new call([&] { done.set_value(); }), second.get());
	queued_others.open();
	done.get_future().wait();
	EXPECT_EQ(j.get_labels(), (std::vector<int>{4, 3, 1, 2}));
	system.WaitAllTasks();
}

// A task that keeps queuing its successor on the only worker must leave shared work a turn.
class relay : public vx::task {
public:
	relay(vx::task_system &system, std::atomic<bool> &stop, std::atomic<int> &laps)
	    : system(system), stop(stop), laps(laps) {}
	void Run() override {
		if (++laps < 1000000 && !stop)
			system.queue(new relay(system, stop, laps));
	}

private:
	vx::task_system &system;
	std::atomic<bool> &stop;
	std::atomic<int> &laps;
};

TEST(TaskSystem, TasksThatKeepQueuingTasksLeaveSharedWorkATurn) {
	vx::task_system system;
	system.CreateWorkers(1);
	std::atomic<bool> stop{false};
	std::atomic<int> laps{0};
	gate relaying;
	system.queue(new call([&] {
		system.queue(new relay(system, stop, laps));
		relaying.open();
	}));
	relaying.pass();
	vx::future<int> shared = system.queue_call(new vx::static_call1<int, int>(&square, 3));
	EXPECT_EQ(shared.get(), 9);
	stop = true;
	system.WaitAllTasks();
	EXPECT_LT(laps.load(), 1000000);
}

// Tasks for any worker from one thread run in queuing order on a single worker, whether they pass
// the lock (with a set) or not (no set, the default priority), also past the room of the lock-free
// path.
TEST(TaskSystem, OneThreadsTasksKeepTheirOrderOnEveryPath) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate held;
	journal j;
	system.queue(new call([&] { held.pass(); }));
	held.wait_for_waiting(1);
	vx::shared_ptr<vx::task_set> set(new vx::task_set);
	constexpr int count = 3000;
	std::vector<int> expected;
	for (int i = 0; i < count; ++i) {
		system.queue(new call([&j, i] { j.note(i); }), i % 7 == 3 ? set.get() : nullptr);
		expected.push_back(i);
	}
	// A future wait does not help, so the worker alone runs the queue.
	vx::future<int> last = system.queue_call(new vx::static_call1<int, int>(&square, 2));
	held.open();
	last.wait();
	EXPECT_EQ(j.get_labels(), expected);
	system.WaitAllTasks();
}

// A thread that waits runs queued work at once; what the tasks it runs queue stays with it while the
// workers are busy, and a worker that runs dry takes it from there, even while the queuing task waits
// for it by means the system cannot see.
TEST(TaskSystem, WorkQueuedByATaskOfAWaitingThreadIsTakenByTheWorkers) {
	vx::task_system system;
	system.CreateWorkers(1);
	gate held, child_ran;
	system.queue(new call([&] { held.pass(); }));
	held.wait_for_waiting(1);
	std::atomic<uint32_t> parent_thread{0}, child_thread{0};
	system.queue(new call([&] {
		parent_thread = vx::CurrentThreadId();
		system.queue(new call([&] {
			child_thread = vx::CurrentThreadId();
			child_ran.open();
		}));
		held.open();
		child_ran.pass();
	}));
	system.WaitAllTasks();
	EXPECT_EQ(parent_thread.load(), vx::CurrentThreadId());
	EXPECT_NE(child_thread.load(), vx::CurrentThreadId());
}

// Threads that queue without the lock while others wait, and while the workers come and go: every
// task runs once, and every wait returns.
TEST(TaskSystem, TasksQueuedByManyThreadsAllRunWhileWorkersComeAndGo) {
	vx::task_system system;
	system.CreateWorkers(2);
	constexpr int producers = 4;
	constexpr int per_producer = 5000;
	std::atomic<int> ran{0};

	class producer : public vx::thread {
	public:
		vx::task_system *system = nullptr;
		std::atomic<int> *ran = nullptr;
		~producer() override { Join(); }

	protected:
		void Run() override {
			for (int i = 0; i < per_producer; ++i) {
				std::atomic<int> *counter = ran;
				system->queue(new call([counter] { ++*counter; }));
				if (i % 1000 == 999)
					system->WaitAllTasks();
			}
		}
	} threads[producers];

	for (auto &p : threads) {
		p.system = &system;
		p.ran = &ran;
		ASSERT_TRUE(p.Start());
	}
	for (int round = 0; round < 4; ++round) {
		vx::ThreadSleep(1);
		system.DeleteWorkers();
		system.CreateWorkers(1 + round % 3);
	}
	for (auto &p : threads)
		p.Join();
	system.WaitAllTasks();
	EXPECT_EQ(ran.load(), producers * per_producer);
	system.DeleteWorkers();
}

// Where a bound task would run at once: nowhere while there are no workers but the calling thread,
// and with workers only on its own (clamped) worker.
TEST(TaskSystem, RunsAtOnceOnlyWithoutWorkersOrOnTheBoundWorker) {
	vx::task_system system;
	EXPECT_TRUE(vx::bound_calls::RunsAtOnce(system, 1));
	EXPECT_TRUE(vx::bound_calls::RunsAtOnce(system, vx::any_task_worker));
	EXPECT_FALSE(vx::bound_calls::RunsBoundHere(system, 1));
	system.CreateWorkers(3);
	EXPECT_FALSE(vx::bound_calls::RunsAtOnce(system, 1)) << "no worker";
	const struct {
		int affinity;
		bool on_worker_2;
	} cases[] = {{2, true}, {1, false}, {0, false}, {7, true}, {-2, true}, {vx::any_task_worker, false}};
	std::atomic<int> wrong{0};
	system.queue(new call([&] {
		             for (const auto &c : cases)
			             if (vx::bound_calls::RunsAtOnce(system, c.affinity) != c.on_worker_2 ||
			                 vx::bound_calls::RunsBoundHere(system, c.affinity) != c.on_worker_2)
				             wrong.fetch_add(1);
	             }),
	             nullptr, 2);
	system.WaitAllTasks();
	EXPECT_EQ(wrong.load(), 0);
	vx::task_system other;
	system.queue(new call([&] {
		             if (vx::bound_calls::RunsBoundHere(other, 2))
			             wrong.fetch_add(1);
	             }),
	             nullptr, 2);
	system.WaitAllTasks();
	EXPECT_EQ(wrong.load(), 0) << "a worker of another system";
}

TEST(TaskSystem, TheBoundQueueStampCountsTasksPushedIntoAWorkersOwnQueue) {
	vx::task_system system;
	uint32_t stamp = 0;
	EXPECT_FALSE(vx::bound_calls::GetBoundQueueStamp(system, 0, stamp)) << "no workers";
	system.CreateWorkers(2);
	EXPECT_FALSE(vx::bound_calls::GetBoundQueueStamp(system, vx::any_task_worker, stamp));
	gate g;
	system.queue(new call([&] { g.pass(); }), nullptr, 1);
	g.wait_for_waiting(1);
	uint32_t first = 0, last = 0, clamped = 0, other = 0;
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(system, 1, first));
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(system, 0, other));
	for (int i = 0; i < 5; ++i)
		system.queue(new call([] {}), nullptr, 1);
	system.queue(new call([] {}));
	system.queue(new call([] {}), nullptr, 9); // the last worker
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(system, 1, last));
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(system, 9, clamped));
	EXPECT_EQ(last - first, 6u) << "shared tasks leave it alone";
	EXPECT_EQ(clamped, last);
	ASSERT_TRUE(vx::bound_calls::GetBoundQueueStamp(system, 0, stamp));
	EXPECT_EQ(stamp, other);
	g.open();
	system.WaitAllTasks();
	system.DeleteWorkers();
	EXPECT_FALSE(vx::bound_calls::GetBoundQueueStamp(system, 1, stamp));
}

// A long task lets the work bound to its worker that outranks it run, and only that work.
TEST(TaskSystem, RunBoundWorkAboveRunsOnlyHigherPriorityWorkOfTheCallingWorker) {
	vx::task_system system;
	vx::bound_calls::RunBoundWorkAbove(system, 0); // no worker: nothing
	system.CreateWorkers(2);
	gate g;
	journal j;
	system.queue(new call([&] {
		             g.pass();
		             j.note(0);
		             vx::bound_calls::RunBoundWorkAbove(system, 0);
		             j.note(1);
	             }),
	             nullptr, 1);
	g.wait_for_waiting(1);
	system.queue(new call([&] { j.note(10); }), nullptr, 1, 0);
	system.queue(new call([&] { j.note(11); }), nullptr, 1, 5);
	system.queue(new call([&] { j.note(12); }), nullptr, 1, 255);
	system.queue(new call([&] { j.note(13); }), nullptr, 1, 0);
	g.open();
	system.WaitAllTasks();
	EXPECT_EQ(j.get_labels(), (std::vector<int>{0, 12, 11, 1, 10, 13}));
}
