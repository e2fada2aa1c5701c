/*
 * Switches a resource's load state atomically and releases its parked calls.
 */
#include "engine/renderer/resource.h"

#include "engine/renderer/resource_ready.h"

namespace vx::gpu {

void Resource::SetReady() {
	state.exchange(Ready);
	RunParkedCalls(this);
}

void Resource::SetFailed() {
	state.exchange(Failed);
	RunParkedCalls(this);
}

bool Resource::SetNotReady() {
	int32_t expected = Ready;
	if (state.compare_exchange_strong(expected, NotReady))
		return true;
	// The failed exchange overwrote expected with the actual state, so it is set again.
	expected = Failed;
	return state.compare_exchange_strong(expected, NotReady);
}

} // namespace vx::gpu
