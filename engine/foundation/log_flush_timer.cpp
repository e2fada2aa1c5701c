#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/timer_thread.h"

namespace vx {

// Registered once, on the first entry ever logged, outside every log lock: the timer thread runs
// Flush under its own lock, which takes the entry lock.
void log_system::StartFlushTimer() {
	int expected = 0;
	if (!flush_timer_state.compare_exchange_strong(expected, 1))
		return;
	timer_thread *timer = GetTimerThread();
	if (timer)
		flush_timer = timer->AddPeriodicTimer(new member_call0<void, log_system>(this, &log_system::Flush), 5);
	flush_timer_state = flush_timer ? 2 : 0; // no timer thread yet: try again on the next entry
}

// The state stays past 0, so no later entry registers a new timer.
void log_system::StopFlushTimer() {
	int expected = 2;
	if (!flush_timer_state.compare_exchange_strong(expected, 3))
		return;
	if (timer_thread *timer = GetTimerThread())
		timer->RemoveTimer(flush_timer);
}

} // namespace vx
