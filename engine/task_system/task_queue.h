#pragma once

#include "engine/task_system/task.h"

#include <bit>
#include <cstdint>

namespace vx {

// Tasks waiting for a thread, in non-increasing priority and first-in first-out among equal
// priorities. One ring per priority value and a bit per non-empty ring make push and pop
// constant-time. A push answers where the task went, so that it can be taken out of the middle
// later in constant time. Not locked: the task system guards it.
class task_queue {
public:
	// One push: which ring, and its number among the ring's pushes.
	struct place {
		task *t;
		uint32_t ticket;
		int16_t ring;
	};

	task_queue() = default;
	~task_queue();
	task_queue(const task_queue &) = delete;
	task_queue &operator=(const task_queue &) = delete;

	uint32_t size() const { return live; }
	bool empty() const { return live == 0; }

	// False when the queue cannot grow; the task is then not queued. Otherwise where it went, when
	// asked.
	bool push(task *t, place *where = nullptr) { return push_at(t, t->priority, where); }
	// The same for a task whose priority the caller knows, so that the task itself is not read.
	bool push_at(task *t, task_priority priority, place *where = nullptr) {
		const int index = ring_index(priority);
		ring &r = rings[index];
		if (r.used == r.capacity && !grow(r))
			return false;
		r.slots[(r.head + r.used) & (r.capacity - 1)] = t;
		if (where)
			*where = {t, r.first + r.used, int16_t(index)};
		++r.used;
		if (r.live++ == 0)
			nonempty[index / 64] |= uint64_t(1) << (index % 64);
		++live;
		return true;
	}
	// The first task, or null.
	task *pop();
	// The same, telling the task's priority.
	task *pop(task_priority &priority) {
		const int index = highest_ring();
		if (index < 0)
			return nullptr;
		priority = static_cast<task_priority>(index);
		return pop_ring(index);
	}
	// The same for a task that only moves on to another queue: its memory is not fetched, since the
	// thread that runs it fetches it then (a burst of fetches here only stalls the move).
	task *pop_to_move(task_priority &priority) {
		const int index = highest_ring();
		if (index < 0)
			return nullptr;
		priority = static_cast<task_priority>(index);
		return pop_ring(index, false);
	}
	// Up to `count` of the first tasks, all of the first priority present, into `out`, in order and
	// not fetched (they move on to another queue); the number taken.
	uint32_t pop_run_to_move(task **out, uint32_t count, task_priority &priority) {
		const int index = highest_ring();
		if (index < 0)
			return 0;
		priority = static_cast<task_priority>(index);
		uint32_t taken = 0;
		while (taken < count && rings[index].live != 0)
			out[taken++] = pop_ring(index, false);
		return taken;
	}
	// The first task when its priority is at least min_priority, else null.
	task *pop_from(int min_priority) {
		const int index = highest_ring();
		return index < 0 || index < min_priority ? nullptr : pop_ring(index);
	}
	// The priority of the first task; fallback when the queue is empty.
	int top_priority(int fallback) const {
		const int index = highest_ring();
		return index < 0 ? fallback : index;
	}
	// Takes the task of that push out of the queue; false when it has left the queue already. The
	// task of a place is never read, so a place may outlive its task.
	bool take(const place &where);
	bool holds(const place &where) const;

private:
	struct ring {
		task **slots = nullptr;
		uint32_t capacity = 0; // a power of two
		uint32_t head = 0;
		uint32_t used = 0; // taken slots from head, including holes left by take
		uint32_t live = 0;
		uint32_t first = 0; // ticket of the slot at head
	};

	static constexpr int ring_count = 256;
	static int ring_index(task_priority priority) { return int(priority); }
	int highest_ring() const {
		for (int word = ring_count / 64 - 1; word >= 0; --word)
			if (nonempty[word])
				return word * 64 + 63 - std::countl_zero(nonempty[word]);
		return -1;
	}
	static bool grow(ring &r);
	task *pop_ring(int index, bool fetch_next = true) {
		ring &r = rings[index];
		task *t = nullptr;
		while (!t) {
			t = r.slots[r.head];
			r.head = (r.head + 1) & (r.capacity - 1);
			--r.used;
			++r.first;
		}
		if (!fetch_next) {
			took_from(index);
			return t;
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
	task **slot_of(const place &where) const;
	void took_from(int index) {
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
	static constexpr uint32_t prefetch_distance = 4;

	ring rings[ring_count];
	uint64_t nonempty[ring_count / 64] = {};
	uint32_t live = 0;
};

} // namespace vx
