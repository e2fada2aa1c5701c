#include "engine/foundation/shared_object.h"

namespace vx {

namespace {

// Takes the block from alive to dead, waiting out a weak_ptr that is locking it.
void kill_weak_block(weak_block *block) {
	for (;;) {
		int32_t expected = 1;
		if (block->alive.compare_exchange_strong(expected, 0))
			return;
	}
}

} // namespace

shared_object::~shared_object() {
	// An owner that never shared the object deletes it directly; its weak references must
	// then see it dead instead of reading freed memory.
	if (weak.load(std::memory_order_acquire) == nullptr)
		return;
	if (weak_block *block = weak.exchange(nullptr)) {
		kill_weak_block(block);
		release_weak_block(block);
	}
}

void shared_object::delete_shared() { delete this; }

void shared_object::remove_ref() {
	// The only owner of an object that has no weak references skips the interlocked steps: nobody
	// else can reach the object to count it up. (Short-lived objects pay for those steps most.)
	if (ref.load(std::memory_order_acquire) == 1 && weak.load(std::memory_order_acquire) == nullptr) {
		ref.store(-1, std::memory_order_relaxed);
		delete_shared();
		return;
	}
	if (ref.fetch_sub(1) - 1 != 0)
		return;
	if (weak_block *block = weak.exchange(nullptr)) {
		kill_weak_block(block);
		release_weak_block(block);
	}
	ref.exchange(-1);
	delete_shared();
}

weak_block *shared_object::acquire_weak_block() {
	weak_block *block = weak.load();
	if (!block) {
		weak_block *fresh = new weak_block;
		weak_block *expected = nullptr;
		if (weak.compare_exchange_strong(expected, fresh))
			block = fresh;
		else {
			delete fresh; // another thread installed one first
			block = expected;
		}
	}
	block->count.fetch_add(1);
	return block;
}

void shared_object::release_weak_block(weak_block *block) {
	if (block && block->count.fetch_sub(1) - 1 == 0)
		delete block;
}

bool shared_object::lock_from_weak(shared_object *object, weak_block *block) {
	for (;;) {
		int32_t seen = 1;
		if (block->alive.compare_exchange_strong(seen, 2))
			break;
		if (seen == 0)
			return false;
	}
	// While alive is held at 2 the last release cannot finish, so the object is readable.
	int32_t count = object->ref.load();
	for (;;) {
		if (count <= 0) {
			block->alive.store(1);
			return false;
		}
		if (object->ref.compare_exchange_strong(count, count + 1))
			break;
	}
	block->alive.store(1);
	return true;
}

} // namespace vx
