#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Every engine lock is a recursive mutex; enter and leave it with lock()/unlock() or a
// std::lock_guard. A condition variable always waits on a critical section that the waiting thread
// holds exactly once (a recursive lock held twice would stay held during the wait).

namespace vx {

using critical_section = std::recursive_mutex;
using condition_variable = std::condition_variable_any;

inline void NotifyOne(condition_variable &cv) { cv.notify_one(); }
inline void NotifyAll(condition_variable &cv) { cv.notify_all(); }

// Releases the section, waits without time limit, re-enters the section. Callers loop on their
// own state test: wake-ups may be spurious.
inline void SleepConditionVariable(condition_variable &cv, critical_section &cs) {
	std::unique_lock<critical_section> held(cs, std::adopt_lock);
	cv.wait(held);
	held.release();
}

// The same with a time limit on the monotonic clock; false on time-out.
inline bool SleepConditionVariableFor(condition_variable &cv, critical_section &cs, int milliseconds) {
	std::unique_lock<critical_section> held(cs, std::adopt_lock);
	const bool woken = cv.wait_for(held, std::chrono::milliseconds(milliseconds)) == std::cv_status::no_timeout;
	held.release();
	return woken;
}

} // namespace vx
