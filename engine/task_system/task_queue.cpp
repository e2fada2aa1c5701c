#include "engine/task_system/task_queue.h"

#include <bit>
#include <cstdlib>

namespace vx {

namespace {
constexpr uint32_t prefetch_distance = 4;
}

task_queue::~task_queue() {
	for (ring &r : rings)
		std::free(r.slots);
}

bool task_queue::push(task *t, place *where) {
	const int index = ring_index(t->priority);
	ring &r = rings[index];
	if (r.used == r.capacity) {
		const uint32_t capacity = r.capacity ? r.capacity * 2 : 16;
		auto **slots = static_cast<task **>(std::malloc(sizeof(task *) * capacity));
		if (!slots)
			return false;
		for (uint32_t i = 0; i < r.used; ++i)
			slots[i] = r.slots[(r.head + i) & (r.capacity - 1)];
		std::free(r.slots);
		r.slots = slots;
		r.capacity = capacity;
		r.head = 0;
	}
	r.slots[(r.head + r.used) & (r.capacity - 1)] = t;
	if (where)
		*where = {t, r.first + r.used, int16_t(index)};
	++r.used;
	if (r.live++ == 0)
		nonempty[index / 64] |= uint64_t(1) << (index % 64);
	++live;
	return true;
}

int task_queue::highest_ring() const {
	for (int word = ring_count / 64 - 1; word >= 0; --word)
		if (nonempty[word])
			return word * 64 + 63 - std::countl_zero(nonempty[word]);
	return -1;
}

void task_queue::took_from(int index) {
	ring &r = rings[index];
	--live;
	if (--r.live == 0) {
		// Only holes remain: forget them.
		r.first += r.used;
		r.head = 0;
		r.used = 0;
		nonempty[index / 64] &= ~(uint64_t(1) << (index % 64));
	}
}

task *task_queue::pop() {
	const int index = highest_ring();
	return index < 0 ? nullptr : pop_ring(index);
}

task *task_queue::pop_ring(int index) {
	ring &r = rings[index];
	task *t = nullptr;
	while (!t) {
		t = r.slots[r.head];
		r.head = (r.head + 1) & (r.capacity - 1);
		--r.used;
		++r.first;
	}
	// The next tasks are read soon after: fetch them while this one runs, the next at once and one
	// further ahead, so that its fetch has time to finish when tasks are short.
	if (r.used)
		if (const task *next = r.slots[r.head])
			__builtin_prefetch(next, 1);
	if (r.used > prefetch_distance)
		if (const task *ahead = r.slots[(r.head + prefetch_distance) & (r.capacity - 1)])
			__builtin_prefetch(ahead, 1);
	took_from(index);
	return t;
}

task **task_queue::slot_of(const place &where) const {
	const ring &r = rings[where.ring];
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
