#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace vx {

// Shared by every weak reference to one object; outlives the object when weak references remain.
struct weak_block {
	std::atomic<int32_t> count{1}; // the object's own hold plus one per weak_ptr
	std::atomic<int32_t> alive{1}; // 1 alive, 2 held by a locking weak_ptr, 0 dead
};

// Base of every object held by several owners. The count lives inside the object, so a raw
// pointer can always be turned back into a counted reference.
class shared_object {
public:
	shared_object() = default;
	// A copy is a new object: it has no owners and no weak references yet.
	shared_object(const shared_object &) {}
	shared_object &operator=(const shared_object &) { return *this; }
	virtual ~shared_object();

	// Runs once after the last release. Classes that must be deleted on another thread override it.
	virtual void delete_shared();

	void add_ref() { ref.fetch_add(1); }
	// The first reference to an object that nobody holds yet takes no interlocked step: no other
	// thread can be counting it. Any later one does.
	void add_first_ref() {
		if (ref.load(std::memory_order_relaxed) == 0)
			ref.store(1, std::memory_order_relaxed);
		else
			ref.fetch_add(1);
	}
	void remove_ref();
	int32_t get_refcount() const { return ref.load(); }

	// The object's weak block, installed on first use, with one extra count for the caller.
	weak_block *acquire_weak_block();
	// Drops one count of a block, freeing it at 0.
	static void release_weak_block(weak_block *block);
	// Takes one strong reference unless the object is gone or going; true when taken. The object
	// is only read once the block shows it alive.
	static bool lock_from_weak(shared_object *object, weak_block *block);

private:
	std::atomic<int32_t> ref{0};
	std::atomic<weak_block *> weak{nullptr};
};

// Marks a raw pointer whose reference the new shared_ptr takes over instead of adding one.
struct adopt_ref_t {};
inline constexpr adopt_ref_t adopt_ref{};

template <class T> class shared_ptr {
	template <class U> friend class shared_ptr;

public:
	using element_type = T;

	shared_ptr() = default;
	shared_ptr(std::nullptr_t) {}
	shared_ptr(T *p) : object(p) { acquire(object); }
	shared_ptr(T *p, adopt_ref_t) : object(p) {}
	shared_ptr(const shared_ptr &other) : object(other.object) { acquire(object); }
	shared_ptr(shared_ptr &&other) noexcept : object(other.object) { other.object = nullptr; }
	template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
	shared_ptr(const shared_ptr<U> &other) : object(other.object) {
		acquire(object);
	}
	template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
	shared_ptr(shared_ptr<U> &&other) noexcept : object(other.object) {
		other.object = nullptr;
	}
	~shared_ptr() { release(object); }

	shared_ptr &operator=(T *p) {
		if (p == object)
			return *this;
		// The new object is held before the old one goes: the old one may be its last owner.
		acquire(p);
		T *old = object;
		object = p;
		release(old);
		return *this;
	}
	shared_ptr &operator=(const shared_ptr &other) { return *this = other.object; }
	template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
	shared_ptr &operator=(const shared_ptr<U> &other) {
		return *this = static_cast<T *>(other.object);
	}
	shared_ptr &operator=(shared_ptr &&other) noexcept {
		if (this != &other) {
			T *old = object;
			object = other.object;
			other.object = nullptr;
			release(old);
		}
		return *this;
	}
	shared_ptr &operator=(std::nullptr_t) {
		reset();
		return *this;
	}

	void reset() {
		T *old = object;
		object = nullptr;
		release(old);
	}
	// Hands the held reference to the caller; the pointer becomes empty.
	T *detach() {
		T *p = object;
		object = nullptr;
		return p;
	}

	T *get() const { return object; }
	T *operator->() const { return object; }
	T &operator*() const { return *object; }
	explicit operator bool() const { return object != nullptr; }
	operator T *() const { return object; }

private:
	using mutable_type = std::remove_const_t<T>;
	static void acquire(T *p) {
		if (p)
			const_cast<mutable_type *>(p)->add_ref();
	}
	static void release(T *p) {
		if (p)
			const_cast<mutable_type *>(p)->remove_ref();
	}

	T *object = nullptr;
};

// A non-owning reference that can tell whether its object still lives.
template <class T> class weak_ptr {
public:
	weak_ptr() = default;
	weak_ptr(T *p) { *this = p; }
	weak_ptr(const weak_ptr &other) : object(other.object), block(other.block) {
		if (block)
			block->count.fetch_add(1);
	}
	~weak_ptr() { shared_object::release_weak_block(block); }

	weak_ptr &operator=(T *p) {
		weak_block *old = block;
		object = nullptr;
		block = nullptr;
		shared_object::release_weak_block(old);
		if (p) {
			object = p;
			block = base(p)->acquire_weak_block();
		}
		return *this;
	}
	weak_ptr &operator=(const weak_ptr &other) {
		if (this != &other) {
			if (other.block)
				other.block->count.fetch_add(1);
			weak_block *old = block;
			object = other.object;
			block = other.block;
			shared_object::release_weak_block(old);
		}
		return *this;
	}

	// A counted reference to the object, or an empty one when it is gone or going.
	shared_ptr<T> lock() const {
		if (!block || !shared_object::lock_from_weak(base(object), block))
			return {};
		return shared_ptr<T>(object, adopt_ref);
	}

private:
	static shared_object *base(T *p) { return const_cast<shared_object *>(static_cast<const shared_object *>(p)); }

	T *object = nullptr;
	weak_block *block = nullptr;
};

} // namespace vx
