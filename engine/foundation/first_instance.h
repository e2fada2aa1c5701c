#pragma once

#include <atomic>

namespace vx {

// The first object of a kind made in the process, for the kind's global accessor. Later objects
// are not recorded; null until one is made.
template <class T> class first_instance {
public:
	// Records the object unless an earlier one is recorded.
	static void Claim(T *object) {
		T *none = nullptr;
		slot.compare_exchange_strong(none, object);
	}
	static T *Get() { return slot.load(); }

private:
	static inline std::atomic<T *> slot{nullptr};
};

} // namespace vx
