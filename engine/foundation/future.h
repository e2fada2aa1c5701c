#pragma once

#include "engine/foundation/shared_object.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace vx {

enum future_status {
	future_ready = 0,
	future_timeout = 1,
	future_deferred = 2, // never returned
};

// Runs the main-thread call queue when called on the main thread (call_queue.h).
void ProcessMainThreadCallQueue();

// Completion flag of a future; set once, never cleared. Waiters sleep at most 1 ms at a time and
// run the main-thread call queue between sleeps, without holding the state's lock, so that a queued
// call may itself wait or complete this state.
class future_state_base : public shared_object {
public:
	bool is_ready() const { return ready.load(std::memory_order_acquire); }
	void wait();
	// Waits at most steps sleeps of 1 ms; a negative count waits without limit, 0 only samples.
	future_status wait_for(int32_t steps);
	// Called once the value is written.
	void complete();

private:
	std::mutex lock;
	std::condition_variable ready_cv;
	std::atomic<bool> ready{false};
};

template <class T> class future_state : public future_state_base {
public:
	T value{};
};

template <> class future_state<void> : public future_state_base {};

// The caller's handle on the result of work that runs elsewhere. A default future holds a fresh
// state that is not ready; copies share it.
template <class T> class future {
public:
	using state_type = future_state<T>;

	future() : state(new state_type) {}
	explicit future(std::nullptr_t) {}
	explicit future(state_type *existing) : state(existing) {}

	bool valid() const { return bool(state); }
	bool is_ready() const { return state && state->is_ready(); }
	// The calls below need a state.
	void wait() const { state->wait(); }
	future_status wait_for(int32_t steps) const { return state->wait_for(steps); }
	std::add_lvalue_reference_t<T> get() const {
		state->wait();
		if constexpr (!std::is_void_v<T>)
			return state->value;
	}

	state_type *get_state() const { return state.get(); }

private:
	shared_ptr<state_type> state;
};

// The writing side of a future made by hand (a job chain's last task completes it).
template <class T> class promise {
public:
	using state_type = future_state<T>;

	promise() : state(new state_type) {}

	future<T> get_future() const { return future<T>(state.get()); }

	template <class V = T, class = std::enable_if_t<!std::is_void_v<V>>> void set_value(const V &value) const {
		state->value = value;
		state->complete();
	}
	template <class V = T, class = std::enable_if_t<std::is_void_v<V>>> void set_value() const { state->complete(); }

private:
	shared_ptr<state_type> state;
};

} // namespace vx
