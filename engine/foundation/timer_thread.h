#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/string.h"
#include "engine/foundation/thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vx {

// Runs stored calls periodically on one thread pinned to the first processor. Each pass runs every
// timer that is due (several times when it fell behind) under the timer lock, then sleeps the loop
// sleep (at least 1 ms); stopping cuts the sleep short. Calls run on the timer thread one after
// another, so each must be short.
class timer_thread : public thread {
public:
	using timer_handle = void *;

	explicit timer_thread(const char *name);
	// Stops the thread and releases the timers.
	~timer_thread() override;

	// False when the timer thread is not stopped (or only waiting for its first timer, see below)
	// or the thread cannot be created.
	bool Start(int loop_sleep_ms);
	// As Start, but the thread is made when a timer is first added (at once when one is already
	// there): a process that never adds one never runs it. False when not stopped.
	bool StartWithFirstTimer(int loop_sleep_ms);
	// Joins the thread; its timers are released. Nothing unless running or waiting for its first
	// timer.
	void Stop();

	// The timer holds a reference to the call. Timers may be added before Start and from any thread,
	// but not from a call of this timer thread. A period below 1 ms is refused (null handle) and the
	// call released as if it had been added and removed.
	timer_handle AddPeriodicTimer(stored_call *call, int period_ms);
	// Removes the timer of that handle; nothing for an unknown handle.
	void RemoveTimer(timer_handle handle);

protected:
	void Run() override;

private:
	struct timer {
		shared_ptr<stored_call> call;
		int32_t period;
		int32_t remaining;
	};

	void release_timers();
	// Wakes a sleeping loop once the state has left running.
	void wake_loop();
	// Makes the thread of a timer thread waiting for its first timer; under start_lock.
	void start_waiting_locked();

	string name;
	// waiting: started, its thread not made until the first timer is added.
	enum class run_state { stopped, waiting, running, stopping, destroyed };
	std::atomic<run_state> state{run_state::stopped};
	// Held by every change of state but the thread's own reads, so that a thread made for the first
	// timer is never joined before it is made.
	std::mutex start_lock;
	critical_section lock;
	int32_t loop_sleep = 1;
	std::mutex sleep_lock;
	std::condition_variable sleep_cv;
	std::vector<timer *> timers;
};

// The process's timer thread, set once by start-up.
timer_thread *GetTimerThread();
void SetTimerThread(timer_thread *timer);

} // namespace vx
