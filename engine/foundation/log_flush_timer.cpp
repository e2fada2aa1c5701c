#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/timer_thread.h"

namespace vx {

// Registered once, on the first entry ever logged, outside every log lock: the timer thread runs
// Flush under its own lock, which takes the entry lock.
void log_system::StartFlushTimer() {
	flush_timer_step expected = flush_timer_step::none;
	if (!flush_timer_state.compare_exchange_strong(expected, flush_timer_step::registering))
		return;
	timer_thread *timer = GetTimerThread();
	if (timer)
		flush_timer = timer->AddPeriodicTimer(new member_call0<void, log_system>(this, &log_system::Flush), 5);
	// No timer thread yet: try again on the next entry.
	flush_timer_state = flush_timer ? flush_timer_step::registered : flush_timer_step::none;
}

// The state stays removed, so no later entry registers a new timer.
void log_system::StopFlushTimer() {
	flush_timer_step expected = flush_timer_step::registered;
	if (!flush_timer_state.compare_exchange_strong(expected, flush_timer_step::removed))
		return;
	if (timer_thread *timer = GetTimerThread())
		timer->RemoveTimer(flush_timer);
}

} // namespace vx
