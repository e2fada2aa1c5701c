#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Every task-system benchmark has a yardstick beside it: a plain queue (one mutex, one condition
// variable, a deque of functions) with the same number of threads, doing the same work. Sizes grow
// 1x, 10x, 100x so that a cost that is not linear shows. The worker counts are alike; the waiting
// threads are not: the yardstick's sleeps until its queue is empty, while WaitAllTasks runs queued
// work meanwhile, as the task system does by design. The throughput benchmarks give the CPU time of
// every thread of the process beside the wall time: on a shared machine it moves less.
namespace {

class plain_queue {
public:
	explicit plain_queue(int threads) {
		for (int i = 0; i < threads; ++i)
			workers.emplace_back([this] { work(); });
	}
	~plain_queue() {
		{
			std::lock_guard<std::mutex> guard(lock);
			stopping = true;
		}
		has_work.notify_all();
		for (auto &w : workers)
			w.join();
	}
	void push(std::function<void()> f) {
		{
			std::lock_guard<std::mutex> guard(lock);
			jobs.push_back(std::move(f));
			++pending;
		}
		has_work.notify_one();
	}
	void wait_all() {
		std::unique_lock<std::mutex> held(lock);
		all_done.wait(held, [this] { return pending == 0; });
	}

private:
	void work() {
		std::unique_lock<std::mutex> held(lock);
		for (;;) {
			has_work.wait(held, [this] { return stopping || !jobs.empty(); });
			if (jobs.empty())
				return;
			std::function<void()> f = std::move(jobs.front());
			jobs.pop_front();
			held.unlock();
			f();
			held.lock();
			if (--pending == 0)
				all_done.notify_all();
		}
	}

	std::mutex lock;
	std::condition_variable has_work, all_done;
	std::deque<std::function<void()>> jobs;
	long pending = 0;
	bool stopping = false;
	std::vector<std::thread> workers;
};

class empty_task : public vx::task {
public:
	void Run() override {}
};

// Arguments of the throughput benchmarks: worker count, then size.
const std::vector<int64_t> worker_counts = {1, 2, 4, 8};

void TaskSystemEmptyTasks(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(int(state.range(0)));
	const int count = int(state.range(1));
	for (auto _ : state) {
		for (int i = 0; i < count; ++i)
			system.queue(new empty_task);
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void PlainQueueEmptyTasks(benchmark::State &state) {
	plain_queue queue(int(state.range(0)));
	const int count = int(state.range(1));
	for (auto _ : state) {
		for (int i = 0; i < count; ++i)
			queue.push([] {});
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// A binary tree of tasks: every task below the last level queues its two children.
class tree_task : public vx::task {
public:
	tree_task(vx::task_system &system, int levels) : system(system), levels(levels) {}
	void Run() override {
		if (levels <= 1)
			return;
		system.queue(new tree_task(system, levels - 1));
		system.queue(new tree_task(system, levels - 1));
	}

private:
	vx::task_system &system;
	int levels;
};

void plain_tree(plain_queue &queue, int levels) {
	if (levels <= 1)
		return;
	queue.push([&queue, levels] { plain_tree(queue, levels - 1); });
	queue.push([&queue, levels] { plain_tree(queue, levels - 1); });
}

// Tree sizes: 10, 14 and 17 levels make 1,023, 16,383 and 131,071 tasks.
const std::vector<int64_t> tree_levels = {10, 14, 17};

void TaskSystemTaskTree(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(int(state.range(0)));
	const int levels = int(state.range(1));
	for (auto _ : state) {
		system.queue(new tree_task(system, levels));
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * ((int64_t(1) << levels) - 1));
}

void PlainQueueTaskTree(benchmark::State &state) {
	plain_queue queue(int(state.range(0)));
	const int levels = int(state.range(1));
	for (auto _ : state) {
		queue.push([&queue, levels] { plain_tree(queue, levels); });
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * ((int64_t(1) << levels) - 1));
}

// The form a program outside the engine writes: every task does a little work of its own, then a
// task of the tree queues its two children from inside Run, and the queuing thread waits with a plain
// WaitAllTasks. The work is a fixed chain of integer steps, the same in both.
uint64_t little_work(uint64_t seed) {
	for (int i = 0; i < 64; ++i)
		seed = seed * 6364136223846793005u + 1442695040888963407u;
	benchmark::DoNotOptimize(seed);
	return seed;
}

class spawning_task : public vx::task {
public:
	spawning_task(vx::task_system &system, int levels) : system(system), levels(levels) {}
	void Run() override {
		little_work(uint64_t(levels));
		if (levels <= 1)
			return;
		system.queue(new spawning_task(system, levels - 1));
		system.queue(new spawning_task(system, levels - 1));
	}

private:
	vx::task_system &system;
	int levels;
};

void plain_spawning(plain_queue &queue, int levels) {
	little_work(uint64_t(levels));
	if (levels <= 1)
		return;
	queue.push([&queue, levels] { plain_spawning(queue, levels - 1); });
	queue.push([&queue, levels] { plain_spawning(queue, levels - 1); });
}

void TaskSystemSpawningTree(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(int(state.range(0)));
	const int levels = int(state.range(1));
	for (auto _ : state) {
		system.queue(new spawning_task(system, levels));
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * ((int64_t(1) << levels) - 1));
}

void PlainQueueSpawningTree(benchmark::State &state) {
	plain_queue queue(int(state.range(0)));
	const int levels = int(state.range(1));
	for (auto _ : state) {
		queue.push([&queue, levels] { plain_spawning(queue, levels); });
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * ((int64_t(1) << levels) - 1));
}

class working_task : public vx::task {
public:
	explicit working_task(int seed) : seed(seed) {}
	void Run() override { little_work(uint64_t(seed)); }

private:
	int seed;
};

// Flat work of the same size, all queued from the main thread.
void TaskSystemFlatWork(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(int(state.range(0)));
	const int count = int(state.range(1));
	for (auto _ : state) {
		for (int i = 0; i < count; ++i)
			system.queue(new working_task(i));
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void PlainQueueFlatWork(benchmark::State &state) {
	plain_queue queue(int(state.range(0)));
	const int count = int(state.range(1));
	for (auto _ : state) {
		for (int i = 0; i < count; ++i)
			queue.push([i] { little_work(uint64_t(i)); });
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// A chain of tasks, each queued after the one before, all parked before the first may start.
void TaskSystemAfterChain(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(2);
	const int count = int(state.range(0));
	for (auto _ : state) {
		vx::shared_ptr<vx::task_set> start(new vx::task_set);
		system.add_to_set(start.get());
		vx::task *previous = new empty_task;
		system.queue(previous, start.get(), nullptr);
		for (int i = 1; i < count; ++i) {
			vx::task *next = new empty_task;
			system.queue_after(next, previous);
			previous = next;
		}
		system.complete_set(start.get());
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// The hand-written chain: each job queues the next.
void plain_chain(plain_queue &queue, int left) {
	if (left > 1)
		queue.push([&queue, left] { plain_chain(queue, left - 1); });
}

void PlainQueueAfterChain(benchmark::State &state) {
	plain_queue queue(2);
	const int count = int(state.range(0));
	for (auto _ : state) {
		queue.push([&queue, count] { plain_chain(queue, count); });
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// Holds the only worker until the first task of the set runs, which the waiting thread picks.
class gate_task : public vx::task {
public:
	void Run() override {
		std::unique_lock<std::mutex> held(lock);
		changed.wait(held, [this] { return open; });
		open = false;
	}
	void release() {
		{
			std::lock_guard<std::mutex> guard(lock);
			open = true;
		}
		changed.notify_all();
	}

private:
	std::mutex lock;
	std::condition_variable changed;
	bool open = false;
};

class release_task : public vx::task {
public:
	explicit release_task(gate_task *gate) : gate(gate) {}
	void Run() override { gate->release(); }

private:
	gate_task *gate;
};

// A wait on a set whose tasks are queued behind as many tasks of no set, then mixed with further
// tasks of no set, while the only worker is held: the waiter picks the set's tasks out of the
// shared queue.
void TaskSystemWaitOnSetBehindQueuedTasks(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(1);
	const int count = int(state.range(0));
	vx::shared_ptr<gate_task> gate(new gate_task);
	for (auto _ : state) {
		vx::shared_ptr<vx::task_set> set(new vx::task_set);
		system.queue(gate.get(), nullptr, 0);
		for (int i = 0; i < count; ++i)
			system.queue(new empty_task);
		system.queue(new release_task(gate.get()), set.get());
		for (int i = 1; i < count; ++i) {
			system.queue(new empty_task, set.get());
			system.queue(new empty_task);
		}
		system.wait(set.get());
		state.PauseTiming();
		system.WaitAllTasks();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// The yardstick waits for everything queued, as a plain queue has no sets.
void PlainQueueWaitBehindQueuedTasks(benchmark::State &state) {
	plain_queue queue(1);
	const int count = int(state.range(0));
	for (auto _ : state) {
		for (int i = 0; i < 3 * count; ++i)
			queue.push([] {});
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

int identity(int v) { return v; }

void TaskSystemRoundTrip(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(int(state.range(0)));
	int i = 0;
	for (auto _ : state) {
		vx::future<int> result = system.queue_call(new vx::static_call1<int, int>(&identity, ++i));
		benchmark::DoNotOptimize(result.get());
	}
}

void PlainQueueRoundTrip(benchmark::State &state) {
	plain_queue queue(int(state.range(0)));
	std::mutex lock;
	std::condition_variable done;
	int i = 0;
	for (auto _ : state) {
		int result = 0;
		bool ready = false;
		const int argument = ++i;
		queue.push([&, argument] {
			const int value = identity(argument);
			std::lock_guard<std::mutex> guard(lock);
			result = value;
			ready = true;
			done.notify_all();
		});
		std::unique_lock<std::mutex> held(lock);
		done.wait(held, [&] { return ready; });
		benchmark::DoNotOptimize(result);
	}
}

BENCHMARK(TaskSystemEmptyTasks)
    ->ArgsProduct({worker_counts, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(PlainQueueEmptyTasks)
    ->ArgsProduct({worker_counts, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(TaskSystemTaskTree)
    ->ArgsProduct({worker_counts, tree_levels})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(PlainQueueTaskTree)
    ->ArgsProduct({worker_counts, tree_levels})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(TaskSystemSpawningTree)
    ->ArgsProduct({worker_counts, tree_levels})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(PlainQueueSpawningTree)
    ->ArgsProduct({worker_counts, tree_levels})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(TaskSystemFlatWork)
    ->ArgsProduct({worker_counts, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(PlainQueueFlatWork)
    ->ArgsProduct({worker_counts, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(TaskSystemAfterChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainQueueAfterChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TaskSystemWaitOnSetBehindQueuedTasks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainQueueWaitBehindQueuedTasks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TaskSystemRoundTrip)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainQueueRoundTrip)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
