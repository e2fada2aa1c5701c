#pragma once

#include "engine/foundation/thread.h"

#include <atomic>

namespace vx {

// A lock for a few instructions of bookkeeping that is seldom contended: taking it is one
// interlocked exchange and releasing it a plain store, where a mutex pays an interlocked step both
// ways. A thread that finds it taken yields now and then, so that a holder that lost its processor
// gets it back.
class spin_lock {
public:
	void lock() {
		while (taken.exchange(true, std::memory_order_acquire)) {
			for (int spins = 0; taken.load(std::memory_order_relaxed); ++spins) {
				if (spins >= 64) {
					YieldThread();
					spins = 0;
				} else {
#if defined(__x86_64__) || defined(__i386__)
					__builtin_ia32_pause();
#endif
				}
			}
		}
	}
	void unlock() { taken.store(false, std::memory_order_release); }

private:
	std::atomic<bool> taken{false};
};

} // namespace vx
