/*
 * Grows the rings, pops the first task and finds a pushed task again by its ticket.
 */
#include "engine/task_system/task_queue.h"

#include <bit>
#include <cstdlib>

namespace vx {

task_queue::~task_queue() {
	for (ring &r : rings)
		std::free(r.slots);
}

bool task_queue::grow(ring &r) {
	const uint32_t capacity = r.capacity ? r.capacity * 2 : 16;
	auto **slots = static_cast<task **>(std::malloc(sizeof(task *) * capacity));
	if (!slots)
		return false;
	// Unwraps the ring to start at slot 0: with head 14 and capacity 16, i = 3 reads slot 1. Holes
	// are copied too, so tickets still match offsets.
	for (uint32_t i = 0; i < r.used; ++i)
		slots[i] = r.slots[(r.head + i) & (r.capacity - 1)];
	std::free(r.slots);
	r.slots = slots;
	r.capacity = capacity;
	r.head = 0;
	return true;
}

task *task_queue::pop() {
	const int index = highest_ring();
	return index < 0 ? nullptr : pop_ring(index);
}

task **task_queue::slot_of(const place &where) const {
	const ring &r = rings[where.ring];
	// Unsigned, so a ticket already passed wraps to a huge offset (5 - 7 gives 4294967294) and
	// fails the check against used.
	const uint32_t offset = where.ticket - r.first;
	if (offset >= r.used)
		return nullptr;
	task **slot = &r.slots[(r.head + offset) & (r.capacity - 1)];
	return *slot == where.t ? slot : nullptr;
}

bool task_queue::holds(const place &where) const { return slot_of(where) != nullptr; }

bool task_queue::take(const place &where) {
	task **slot = slot_of(where);
	if (!slot)
		return false;
	*slot = nullptr;
	took_from(where.ring);
	return true;
}

} // namespace vx
