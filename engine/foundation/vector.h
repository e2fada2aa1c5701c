#pragma once

#include "engine/foundation/shared_object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

namespace vx {

// Stops the program: the containers treat a failed block allocation as fatal.
[[noreturn]] void container_out_of_memory(size_t bytes);

// Written into every slot whose shared object was released or whose owned object was deleted.
inline constexpr uintptr_t released_slot_value = 0xF1C1F1C1u;

// Element blocks come from malloc and go back to free.
struct DefaultHeapAllocator {
	static void *allocate(size_t bytes) {
		void *block = std::malloc(bytes);
		if (!block)
			container_out_of_memory(bytes);
		return block;
	}
	// Moves a block's bytes into a block of the new size (in place when the heap can).
	static void *reallocate(void *block, size_t bytes) {
		void *moved = std::realloc(block, bytes);
		if (!moved)
			container_out_of_memory(bytes);
		return moved;
	}
	static void release(void *block) { std::free(block); }
};

// Capacity after growing a full container: doubling up to 65536 slots, then 65536 at a time.
inline uint32_t grown_capacity(uint32_t capacity) {
	if (capacity == 0)
		return 2;
	uint32_t doubled = capacity * 2u, stepped = capacity + 65536u;
	uint32_t grown = doubled < stepped ? doubled : stepped;
	if (grown <= capacity) // the 32-bit count is exhausted
		container_out_of_memory(size_t(capacity) + 1);
	return grown;
}

// True when the value is one of the n slots of the block: inserting it must then copy it first,
// since growth or a shift may move it.
template <class T> bool lies_within(const T &value, const T *block, uint32_t n) {
	uintptr_t at = reinterpret_cast<uintptr_t>(&value), first = reinterpret_cast<uintptr_t>(block);
	return at >= first && at < first + size_t(n) * sizeof(T);
}

// A container that has become mostly empty halves its block.
inline bool should_halve(uint32_t size, uint32_t capacity) { return size + 2u < capacity / 2u; }

// Elements held by value.
template <class T> struct default_ownership_policy {
	// Relocation is a plain byte copy.
	static constexpr bool bytewise = std::is_trivially_copyable_v<T>;
	static void place(T *slot, const T &value) { new (slot) T(value); }
	// Moves n elements to a new block, leaving the old slots dead.
	static void relocate(T *to, T *from, uint32_t n) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (n)
				std::memcpy(static_cast<void *>(to), static_cast<const void *>(from), size_t(n) * sizeof(T));
		} else {
			for (uint32_t i = 0; i < n; ++i) {
				new (to + i) T(from[i]);
				from[i].~T();
			}
		}
	}
	static void remove(T *slot) { slot->~T(); }
};

template <class T> struct shared_ptr_ownership_policy;
template <class T> struct auto_ptr_ownership_policy;

// Pointers to shared objects, each holding one reference.
template <class T> struct shared_ptr_ownership_policy<T *> {
	static constexpr bool bytewise = true;
	static void place(T **slot, T *value) {
		*slot = value;
		if (value)
			value->add_ref();
	}
	static void relocate(T **to, T **from, uint32_t n) {
		if (n)
			std::memcpy(to, from, size_t(n) * sizeof(T *));
	}
	static void remove(T **slot) {
		if (*slot)
			(*slot)->remove_ref();
		*slot = reinterpret_cast<T *>(released_slot_value);
	}
};

// Owned pointers: removing one deletes its object.
template <class T> struct auto_ptr_ownership_policy<T *> {
	static constexpr bool bytewise = true;
	static void place(T **slot, T *value) { *slot = value; }
	static void relocate(T **to, T **from, uint32_t n) {
		if (n)
			std::memcpy(to, from, size_t(n) * sizeof(T *));
	}
	static void remove(T **slot) {
		delete *slot;
		*slot = reinterpret_cast<T *>(released_slot_value);
	}
};

template <class P> inline constexpr bool owns_pointers_v = false;
template <class T> inline constexpr bool owns_pointers_v<auto_ptr_ownership_policy<T>> = true;

// Iterator of the indexed containers: the container and a position in it.
template <class C, class V> class index_iterator {
public:
	using iterator_category = std::random_access_iterator_tag;
	using value_type = std::remove_const_t<V>;
	using difference_type = std::ptrdiff_t;
	using pointer = V *;
	using reference = V &;

	index_iterator() = default;
	index_iterator(C *container, uint32_t index) : container(container), index(index) {}
	template <class C2, class V2, class = std::enable_if_t<std::is_convertible_v<C2 *, C *>>>
	index_iterator(const index_iterator<C2, V2> &other) : container(other.container), index(other.index) {}

	V &operator*() const { return (*container)[index]; }
	V *operator->() const { return &(*container)[index]; }
	V &operator[](difference_type n) const { return (*container)[uint32_t(index + n)]; }
	index_iterator &operator++() {
		++index;
		return *this;
	}
	index_iterator operator++(int) {
		index_iterator old = *this;
		++index;
		return old;
	}
	index_iterator &operator--() {
		--index;
		return *this;
	}
	index_iterator operator--(int) {
		index_iterator old = *this;
		--index;
		return old;
	}
	index_iterator &operator+=(difference_type n) {
		index = uint32_t(index + n);
		return *this;
	}
	index_iterator &operator-=(difference_type n) {
		index = uint32_t(index - n);
		return *this;
	}
	friend index_iterator operator+(index_iterator it, difference_type n) { return it += n; }
	friend index_iterator operator+(difference_type n, index_iterator it) { return it += n; }
	friend index_iterator operator-(index_iterator it, difference_type n) { return it -= n; }
	friend difference_type operator-(const index_iterator &a, const index_iterator &b) {
		return difference_type(a.index) - difference_type(b.index);
	}
	friend bool operator==(const index_iterator &a, const index_iterator &b) {
		return a.container == b.container && a.index == b.index;
	}
	friend auto operator<=>(const index_iterator &a, const index_iterator &b) { return a.index <=> b.index; }

	C *container = nullptr;
	uint32_t index = 0;
};

// Growable contiguous array with a 32-bit size and capacity; the policy decides what holding an
// element means. Elements must survive being moved bytewise inside their block.
template <class T, class P, class A> class vector_t {
public:
	using value_type = T;
	using iterator = index_iterator<vector_t, T>;
	using const_iterator = index_iterator<const vector_t, const T>;

	vector_t() = default;
	vector_t(const vector_t &other) requires(!owns_pointers_v<P>) { *this = other; }
	vector_t(vector_t &&other) noexcept : block(other.block), slots(other.slots), count(other.count) {
		other.block = nullptr;
		other.slots = other.count = 0;
	}
	virtual ~vector_t() { clear(true); }

	vector_t &operator=(const vector_t &other) requires(!owns_pointers_v<P>) {
		if (this == &other)
			return *this;
		clear(false);
		if (slots != other.slots)
			reserve(other.slots);
		for (uint32_t i = 0; i < other.count; ++i)
			P::place(block + i, other.block[i]);
		count = other.count;
		return *this;
	}
	vector_t &operator=(vector_t &&other) noexcept {
		if (this != &other) {
			clear(true);
			block = other.block;
			slots = other.slots;
			count = other.count;
			other.block = nullptr;
			other.slots = other.count = 0;
		}
		return *this;
	}

	uint32_t size() const { return count; }
	uint32_t capacity() const { return slots; }
	bool empty() const { return count == 0; }
	T *data() { return block; }
	const T *data() const { return block; }
	T &operator[](uint32_t i) { return block[i]; }
	const T &operator[](uint32_t i) const { return block[i]; }
	T &front() { return block[0]; }
	T &back() { return block[count - 1]; }
	const T &front() const { return block[0]; }
	const T &back() const { return block[count - 1]; }
	iterator begin() { return {this, 0}; }
	iterator end() { return {this, count}; }
	const_iterator begin() const { return {this, 0}; }
	const_iterator end() const { return {this, count}; }

	// Sets the capacity to exactly n; elements beyond n are removed.
	void reserve(uint32_t n) {
		if (n == slots)
			return;
		if constexpr (P::bytewise) {
			// Plain bytes and nothing to remove: the heap may resize the block in place.
			if (block && n && n >= count) {
				block = static_cast<T *>(A::reallocate(block, size_t(n) * sizeof(T)));
				slots = n;
				return;
			}
		}
		T *fresh = n ? static_cast<T *>(A::allocate(size_t(n) * sizeof(T))) : nullptr;
		uint32_t kept = n < count ? n : count;
		P::relocate(fresh, block, kept);
		for (uint32_t i = kept; i < count; ++i)
			P::remove(block + i);
		if (block)
			A::release(block);
		block = fresh;
		count = kept;
		slots = n;
	}

	T *push_back(const T &value) {
		if (count < slots) { // the common case, kept short
			P::place(block + count, value);
			return block + count++;
		}
		return &*insert(count, value);
	}

	// Appends n elements copied from outside this container, growing once for all of them.
	void append(const T *values, uint32_t n) requires(P::bytewise) {
		if (n > slots - count) {
			uint32_t grown = grown_capacity(slots);
			if (grown - count < n) {
				if (n > UINT32_MAX - count)
					container_out_of_memory(size_t(count) + n);
				grown = count + n;
			}
			reserve(grown);
		}
		if (n)
			std::memcpy(static_cast<void *>(block + count), static_cast<const void *>(values), size_t(n) * sizeof(T));
		count += n;
	}

	// Inserts before position p (0 to size).
	iterator insert(uint32_t p, const T &value) {
		if ((count >= slots || p < count) && lies_within(value, block, count)) {
			T copy(value);
			return insert_unaliased(p, copy);
		}
		return insert_unaliased(p, value);
	}
	iterator insert(const_iterator position, const T &value) { return insert(position.index, value); }

	void erase(uint32_t i) {
		P::remove(block + i);
		std::memmove(static_cast<void *>(block + i), static_cast<const void *>(block + i + 1),
		             size_t(count - i - 1) * sizeof(T));
		--count;
		if (should_halve(count, slots))
			reserve(slots / 2);
	}
	void erase(const_iterator position) { erase(position.index); }

	// Removes every element; with free_storage the block goes too.
	void clear(bool free_storage = false) {
		for (uint32_t i = 0; i < count; ++i)
			P::remove(block + i);
		count = 0;
		if (free_storage && block) {
			A::release(block);
			block = nullptr;
			slots = 0;
		}
	}

private:
	iterator insert_unaliased(uint32_t p, const T &value) {
		if (count >= slots)
			reserve(grown_capacity(slots));
		if (p < count)
			std::memmove(static_cast<void *>(block + p + 1), static_cast<const void *>(block + p),
			             size_t(count - p) * sizeof(T));
		++count;
		P::place(block + p, value);
		return {this, p};
	}

	T *block = nullptr;
	uint32_t slots = 0;
	uint32_t count = 0;
};

// Elements held by value.
template <class T, class A = DefaultHeapAllocator> class vector : public vector_t<T, default_ownership_policy<T>, A> {
	using base = vector_t<T, default_ownership_policy<T>, A>;

public:
	using base::base;
	vector() = default;
	// One element per text, in order (the program's command line).
	vector(int text_count, const char *const *texts) requires std::is_constructible_v<T, const char *> {
		for (int i = 0; i < text_count; ++i)
			base::push_back(T(texts[i]));
	}
	vector(const vector &) = default;
	vector(vector &&) = default;
	vector &operator=(const vector &) = default;
	vector &operator=(vector &&) = default;
	~vector() override = default;
};

// Pointers to shared objects, one reference each.
template <class T, class A = DefaultHeapAllocator>
class shared_vector : public vector_t<T, shared_ptr_ownership_policy<T>, A> {
	static_assert(std::is_pointer_v<T>, "shared_vector holds pointers");

public:
	using vector_t<T, shared_ptr_ownership_policy<T>, A>::vector_t;
	shared_vector() = default;
	shared_vector(const shared_vector &) = default;
	shared_vector(shared_vector &&) = default;
	shared_vector &operator=(const shared_vector &) = default;
	shared_vector &operator=(shared_vector &&) = default;
	~shared_vector() override = default;
};

// Owned pointers: the vector deletes each object it removes. Not copyable, since two vectors
// would then delete the same objects.
template <class T, class A = DefaultHeapAllocator>
class auto_vector : public vector_t<T, auto_ptr_ownership_policy<T>, A> {
	static_assert(std::is_pointer_v<T>, "auto_vector holds pointers");

public:
	using vector_t<T, auto_ptr_ownership_policy<T>, A>::vector_t;
	auto_vector() = default;
	auto_vector(auto_vector &&) = default;
	auto_vector &operator=(auto_vector &&) = default;
	~auto_vector() override = default;
};

} // namespace vx
