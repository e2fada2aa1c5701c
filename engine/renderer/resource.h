#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <atomic>
#include <cstdint>

namespace vx::gpu {

// A named GPU resource with a load state. Loads hand out the resource at once, not ready; the
// state ends Ready or Failed, which also runs the calls parked on it (RunWhenResourceReady).
class Resource : public shared_object {
public:
	enum State : int32_t { NotReady = 0, Ready = 1, Failed = 2 };

	explicit Resource(const string &name) : name(name) {}

	// True once loading has ended, failed or not.
	virtual bool IsReady() const { return state.load() != NotReady; }
	virtual bool IsFailed() const { return state.load() == Failed; }

	const string &GetName() const { return name; }
	State GetState() const { return State(state.load()); }

	// Set the state, then run the calls parked on the resource on this thread.
	void SetReady();
	void SetFailed();
	// Ready or Failed back to NotReady; false when it was NotReady. Parked calls stay parked.
	bool SetNotReady();

private:
	std::atomic<int32_t> state{NotReady};
	string name;
};

} // namespace vx::gpu
