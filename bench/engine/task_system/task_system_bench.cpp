#include "engine/foundation/processor.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int task_count = 1000000;

// The yardstick: one mutex, one condition variable, a deque of functions.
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

int threads() { return static_cast<int>(vx::get_system_thread_count()); }

void TaskSystemThroughput(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(threads());
	for (auto _ : state) {
		for (int i = 0; i < task_count; ++i)
			system.queue(new empty_task);
		system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * task_count);
}

void PlainQueueThroughput(benchmark::State &state) {
	plain_queue queue(threads());
	for (auto _ : state) {
		for (int i = 0; i < task_count; ++i)
			queue.push([] {});
		queue.wait_all();
	}
	state.SetItemsProcessed(state.iterations() * task_count);
}

int identity(int v) { return v; }

void TaskSystemRoundTrip(benchmark::State &state) {
	vx::task_system system;
	system.CreateWorkers(threads());
	int i = 0;
	for (auto _ : state) {
		vx::future<int> result = system.queue_call(new vx::static_call1<int, int>(&identity, ++i));
		benchmark::DoNotOptimize(result.get());
	}
}

void PlainQueueRoundTrip(benchmark::State &state) {
	plain_queue queue(threads());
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

BENCHMARK(TaskSystemThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlainQueueThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TaskSystemRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainQueueRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
