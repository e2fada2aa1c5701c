#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/stored_call.h"

#include <cstdint>
#include <vector>

namespace vx {

// Stored calls collected from any thread and run later, in queueing order, by execute_lock. The
// lock is held for the whole run: other threads that queue meanwhile wait for it to end.
class call_queue_mt {
public:
	// Adds the call (the queue holds a reference) and returns a copy of its future. A call queued by
	// a running call of this queue runs in the same execute_lock, after every call queued before it.
	template <class R> vx::future<R> queue(stored_call_rval<R> *call) {
		std::lock_guard<critical_section> guard(lock);
		vx::future<R> result = *static_cast<vx::future<R> *>(call->GetState());
		append(call);
		return result;
	}

	// Runs queued calls until none is left. A nested call (from a running call, say one that waits
	// for a future) goes on with the calls queued behind the running one, so that it sees them run.
	void execute_lock();
	// Whether calls wait to run.
	bool has_calls() {
		std::lock_guard<critical_section> guard(lock);
		return next < calls.size();
	}

private:
	void append(stored_call *call);

	critical_section lock;
	std::vector<shared_ptr<stored_call>> calls;
	size_t next = 0; // the first call not yet taken
};

// The process-wide main-thread queue, created once early in start-up on the main thread.
void InitMainThreadCallQueue();
// Null until InitMainThreadCallQueue has run.
call_queue_mt *GetMainThreadCallQueue();
// Runs the main-thread queue when called on the main thread; elsewhere does nothing.
void ProcessMainThreadCallQueue();

} // namespace vx
