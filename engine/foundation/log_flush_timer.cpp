#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/timer_thread.h"

namespace vx {

// Registered on the first entry logged while a timer thread exists, outside every log lock: the
// timer thread runs Flush under its own lock, which takes the entry lock.
void log_system::StartFlushTimer() {
	flush_timer_step expected = flush_timer_step::none;
	if (!flush_timer_state.compare_exchange_strong(expected, flush_timer_step::registering))
		return;
	timer_thread *timer = GetTimerThread();
	timer_thread::timer_handle added =
	    timer ? timer->AddPeriodicTimer(new member_call0<void, log_system>(this, &log_system::Flush), 5) : nullptr;
	flush_timer = added;
	// No timer thread yet: try again on the next entry.
	expected = flush_timer_step::registering;
	if (flush_timer_state.compare_exchange_strong(expected,
	                                              added ? flush_timer_step::registered : flush_timer_step::none))
		return;
	// Stopped while registering: the timer goes again at once.
	if (added)
		timer->RemoveTimer(added);
}

// Removed is for good, whatever the state was: no later entry registers a new timer, also when
// the system stops before its first timer was registered.
void log_system::StopFlushTimer() {
	if (flush_timer_state.exchange(flush_timer_step::removed) != flush_timer_step::registered)
		return;
	if (timer_thread *timer = GetTimerThread())
		timer->RemoveTimer(flush_timer);
}

} // namespace vx
