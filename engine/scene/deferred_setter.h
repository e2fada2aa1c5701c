#pragma once

#include "engine/foundation/call_queue.h"
#include "engine/foundation/stored_call.h"

namespace vx::core {

// Queues target->apply(value) on the queue. The stored call holds a reference on the target until
// it has run or is released unrun, so a target dropped by its last owner meanwhile stays valid.
template <class C, class V> void QueueSetter(call_queue_mt &queue, C *target, void (C::*apply)(V), V value) {
	using call_type = shared_instance_member_call1<void, C, V>;
	queue.queue(static_cast<stored_call_rval<void> *>(new call_type(shared_ptr<C>(target), apply, value)));
}

} // namespace vx::core
