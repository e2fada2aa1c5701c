#include "engine/foundation/future.h"

#include <chrono>

namespace vx {

void future_state_base::wait() { wait_for(-1); }

future_status future_state_base::wait_for(int32_t steps) {
	std::unique_lock<std::mutex> held(lock);
	while (!ready.load() && steps != 0) {
		held.unlock();
		ProcessMainThreadCallQueue();
		held.lock();
		if (ready.load())
			break;
		ready_cv.wait_for(held, std::chrono::milliseconds(1));
		if (steps > 0)
			--steps;
	}
	return ready.load() ? future_ready : future_timeout;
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
