#pragma once

#include "engine/foundation/stored_call.h"

namespace vx::gpu {

class Resource;

// Runs the call now when the resource's loading has ended, else parks it until SetReady or
// SetFailed, which run the parked calls in parking order on their own thread.
void RunWhenResourceReady(Resource *resource, stored_call *call);
// Runs and forgets the calls parked on the resource; called by SetReady and SetFailed.
void RunParkedCalls(Resource *resource);

} // namespace vx::gpu
