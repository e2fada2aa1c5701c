#include "engine/foundation/timer_thread.h"

#include "engine/foundation/time.h"

#include <chrono>

namespace vx {

namespace {

std::atomic<timer_thread *> process_timer_thread{nullptr};

// A loop without a sleep would spin.
int LoopSleep(int ms) { return ms < 1 ? 1 : ms; }

} // namespace

timer_thread::timer_thread(const char *name) : name(name) {}

timer_thread::~timer_thread() {
	Stop();
	{
		std::lock_guard<std::mutex> guard(start_lock);
		state.store(run_state::destroyed);
	}
	release_timers();
}

bool timer_thread::Start(int loop_sleep_ms) {
	std::lock_guard<std::mutex> guard(start_lock);
	if (state.load() != run_state::stopped)
		return false;
	loop_sleep = LoopSleep(loop_sleep_ms);
	state.store(run_state::running);
	if (!thread::Start()) {
		state.store(run_state::stopped);
		return false;
	}
	return true;
}

bool timer_thread::StartWithFirstTimer(int loop_sleep_ms) {
	std::lock_guard<std::mutex> guard(start_lock);
	if (state.load() != run_state::stopped)
		return false;
	loop_sleep = LoopSleep(loop_sleep_ms);
	state.store(run_state::waiting);
	// Read after the state: a timer added meanwhile either is seen here or sees the state.
	bool has_timers = false;
	{
		std::lock_guard<critical_section> timers_guard(lock);
		has_timers = !timers.empty();
	}
	if (has_timers)
		start_waiting_locked();
	return true;
}

void timer_thread::start_waiting_locked() {
	if (state.load() != run_state::waiting)
		return;
	state.store(run_state::running);
	// Not made: it stays waiting, and the next timer added tries again.
	if (!thread::Start())
		state.store(run_state::waiting);
}

void timer_thread::Stop() {
	std::lock_guard<std::mutex> guard(start_lock);
	const run_state now = state.load();
	if (now == run_state::waiting) {
		state.store(run_state::stopped);
		release_timers();
		return;
	}
	if (now != run_state::running)
		return;
	state.store(run_state::stopping);
	wake_loop();
	Join();
	state.store(run_state::stopped);
}

void timer_thread::wake_loop() {
	// Taken once so that the loop either sees the new state before it sleeps or is asleep already.
	{ std::lock_guard<std::mutex> guard(sleep_lock); }
	sleep_cv.notify_all();
}

timer_thread::timer_handle timer_thread::AddPeriodicTimer(stored_call *call, int period_ms) {
	// The catch-up loop needs a positive period to end.
	if (!call)
		return nullptr;
	if (period_ms < 1) {
		shared_ptr<stored_call> refused(call);
		return nullptr;
	}
	timer *record = nullptr;
	{
		std::lock_guard<critical_section> guard(lock);
		record = new timer{shared_ptr<stored_call>(call), period_ms, 0};
		timers.push_back(record);
	}
	if (state.load() == run_state::waiting) {
		std::lock_guard<std::mutex> guard(start_lock);
		start_waiting_locked();
	}
	return record;
}

void timer_thread::RemoveTimer(timer_handle handle) {
	if (state.load() == run_state::destroyed)
		return;
	std::vector<timer *> removed;
	{
		std::lock_guard<critical_section> guard(lock);
		size_t kept = 0;
		for (timer *record : timers) {
			if (record == handle)
				removed.push_back(record);
			else
				timers[kept++] = record;
		}
		timers.resize(kept);
	}
	for (timer *record : removed)
		delete record;
}

void timer_thread::release_timers() {
	std::vector<timer *> released;
	{
		std::lock_guard<critical_section> guard(lock);
		released.swap(timers);
	}
	for (timer *record : released)
		delete record;
}

void timer_thread::Run() {
	// Made by whichever thread added the first timer: it runs as the main thread's would.
	TakeMainThreadPriority();
	SetCurrentThreadName(name.c_str());
	SetThreadAffinity(GetHandle(), 1);
	uint64_t last = time::now_ms();
	int32_t elapsed = 0;
	while (state.load() == run_state::running) {
		uint64_t now = 0;
		{
			std::lock_guard<critical_section> guard(lock);
			for (size_t i = 0; i < timers.size(); ++i) {
				timer *record = timers[i];
				record->remaining -= elapsed;
				while (record->remaining <= 0) {
					// The call stays alive even if it removes its own timer.
					shared_ptr<stored_call> call = record->call;
					call->Run();
					if (i >= timers.size() || timers[i] != record)
						break;
					record->remaining += record->period;
				}
			}
			now = time::now_ms();
		}
		{
			std::unique_lock<std::mutex> held(sleep_lock);
			sleep_cv.wait_for(held, std::chrono::milliseconds(loop_sleep),
			                  [this] { return state.load() != run_state::running; });
		}
		const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last));
		elapsed = difference < 0 ? 0 : difference;
		last = now;
	}
	release_timers();
}

timer_thread *GetTimerThread() { return process_timer_thread.load(); }
void SetTimerThread(timer_thread *timer) { process_timer_thread.store(timer); }

} // namespace vx
