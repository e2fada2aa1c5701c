#include "engine/foundation/future.h"

#include "engine/foundation/wait_hook.h"

#include <chrono>

namespace vx {

void future_state_base::wait() { wait_for(-1); }

future_status future_state_base::wait_for(int32_t steps) {
	if (is_ready() || steps == 0)
		return is_ready() ? future_ready : future_timeout;
	// Locks the awaited work may need are let go for the length of the wait.
	scoped_wait stepped_aside;
	while (!is_ready() && steps != 0) {
		ProcessMainThreadCallQueue();
		std::unique_lock<std::mutex> held(lock);
		// Checked again under the lock: a completion between the two checks has notified already.
		if (ready.load())
			break;
		ready_cv.wait_for(held, std::chrono::milliseconds(1));
		if (steps > 0)
			--steps;
	}
	return is_ready() ? future_ready : future_timeout;
}

void future_state_base::complete() {
	{
		std::lock_guard<std::mutex> held(lock);
		ready.store(true, std::memory_order_release);
	}
	// The completer still holds the state, so waking outside the lock is safe and spares the
	// waiters a collision on it.
	ready_cv.notify_all();
}

} // namespace vx
