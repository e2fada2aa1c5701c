#pragma once

#include "engine/foundation/critical_section.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace vx::core {

// A re-entrant lock that knows which thread holds it, so that a step that ends a frame can
// release only what its own thread took.
class step_lock {
public:
	void lock() {
		mutex.lock();
		if (depth++ == 0)
			owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
	}
	// Never waits: false when another thread holds it.
	bool try_lock() {
		if (!mutex.try_lock())
			return false;
		if (depth++ == 0)
			owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
		return true;
	}
	// Only by the thread that holds it.
	void unlock() {
		if (--depth == 0)
			owner.store(std::thread::id(), std::memory_order_relaxed);
		mutex.unlock();
	}
	bool held_here() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
	critical_section mutex;
	std::atomic<std::thread::id> owner{};
	uint32_t depth = 0; // written by the holder only
};

} // namespace vx::core
