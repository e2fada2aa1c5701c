#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/thread.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace vx::egl {

struct Context;

// The "EGL worker": a thread that owns a second context sharing every object of the main one and
// runs the calls queued to it (background uploads), one at a time, in arrival order.
class WorkerThread : public vx::thread {
public:
	enum State : int32_t { Stopped = 0, Starting = 1, Running = 2, StopRequested = 3 };

	~WorkerThread() override;

	// Starts the thread with the context current on it; false, back to Stopped, when the thread or
	// its context could not start. Nothing when not Stopped.
	bool Start(Context *context);
	// Ends the thread and waits for it; calls still queued are dropped unrun.
	void Stop();
	// The worker owns the call from here on.
	void Queue(stored_call *call);

	State GetState() const { return State(state.load()); }
	uint32_t GetQueuedCount();

protected:
	void Run() override;

private:
	Context *context = nullptr;
	std::atomic<int32_t> state{Stopped};
	critical_section lock;
	condition_variable wake;
	std::deque<shared_ptr<stored_call>> calls;
};

} // namespace vx::egl
