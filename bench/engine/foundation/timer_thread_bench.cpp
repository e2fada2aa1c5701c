#include "engine/foundation/timer_thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Starting and stopping the timer thread, as start-up and shut-down do once each: stopping must not
// wait out the loop sleep. Beside it, the yardstick: a plain thread that sleeps on a condition
// variable and is woken to stop.
namespace {

void TimerThreadStartStop(benchmark::State &state) {
	const int loop_sleep = int(state.range(0));
	for (auto _ : state) {
		vx::timer_thread timer("Timer");
		timer.Start(loop_sleep);
		timer.Stop();
	}
}

class plain_loop {
public:
	explicit plain_loop(int sleep_ms) : sleep_ms(sleep_ms), runner([this] { loop(); }) {}
	~plain_loop() {
		{
			std::lock_guard<std::mutex> guard(lock);
			stopping = true;
		}
		changed.notify_all();
		runner.join();
	}

private:
	void loop() {
		std::unique_lock<std::mutex> held(lock);
		while (!stopping)
			changed.wait_for(held, std::chrono::milliseconds(sleep_ms), [this] { return stopping; });
	}

	int sleep_ms;
	std::mutex lock;
	std::condition_variable changed;
	bool stopping = false;
	std::thread runner;
};

void PlainLoopStartStop(benchmark::State &state) {
	const int loop_sleep = int(state.range(0));
	for (auto _ : state)
		plain_loop loop(loop_sleep);
}

BENCHMARK(TimerThreadStartStop)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainLoopStartStop)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
