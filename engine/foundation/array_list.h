#pragma once

#include "engine/foundation/vector.h"

namespace vx {

// Asks a list for a starting room other than the default one.
struct with_capacity_t {};
inline constexpr with_capacity_t with_capacity{};

// Index-indirect list: elements stay in their slots and list order lives in a table of 32-bit
// slot numbers, so insertion and removal move only indices. One block holds the slots followed by
// the index table; the table is a permutation of the slots, live elements first in list order,
// then the free slots, the next one to fill first.
template <class T, class P> class array_list_t {
public:
	using value_type = T;
	using iterator = index_iterator<array_list_t, T>;
	using const_iterator = index_iterator<const array_list_t, const T>;

	array_list_t() { reserve(8); }
	// Room for n to start with; none takes no block until the first insertion.
	array_list_t(with_capacity_t, uint32_t n) { reserve(n); }
	array_list_t(const array_list_t &other) requires(!owns_pointers_v<P>) { *this = other; }
	array_list_t(array_list_t &&other) noexcept { take(other); }
	~array_list_t() { clear(true); }

	array_list_t &operator=(const array_list_t &other) requires(!owns_pointers_v<P>) {
		if (this == &other)
			return *this;
		clear(false);
		reserve(other.slots);
		for (uint32_t i = 0; i < other.count; ++i)
			insert_unaliased(count, other[i]);
		return *this;
	}
	array_list_t &operator=(array_list_t &&other) noexcept {
		if (this != &other) {
			clear(true);
			take(other);
		}
		return *this;
	}

	uint32_t size() const { return count; }
	uint32_t capacity() const { return slots; }
	bool empty() const { return count == 0; }
	// The element at a list position.
	T &operator[](uint32_t position) { return block[order[position]]; }
	const T &operator[](uint32_t position) const { return block[order[position]]; }
	// The slots and the index table, as laid out in the block.
	T *data() { return block; }
	const T *data() const { return block; }
	const uint32_t *index() const { return order; }
	iterator begin() { return {this, 0}; }
	iterator end() { return {this, count}; }
	const_iterator begin() const { return {this, 0}; }
	const_iterator end() const { return {this, count}; }

	T *push_back(const T &value) { return &*insert(count, value); }

	// Inserts before list position p (0 to size) into the next free slot.
	iterator insert(uint32_t p, const T &value) {
		// Only growth moves elements.
		if (count >= slots && lies_within(value, block, slots)) {
			T copy(value);
			return insert_unaliased(p, copy);
		}
		return insert_unaliased(p, value);
	}
	iterator insert(const_iterator position, const T &value) { return insert(position.index, value); }

	void erase(uint32_t p) {
		drop(p);
		if (should_halve(count, slots))
			reserve(slots / 2);
	}
	void erase(const_iterator position) { erase(position.index); }

	// Sets the capacity to exactly n and packs the list: list position i becomes slot i. Elements
	// beyond n are removed.
	void reserve(uint32_t n) {
		if (n == slots)
			return;
		T *fresh = nullptr;
		uint32_t *fresh_order = nullptr;
		if (n) {
			char *memory = static_cast<char *>(DefaultHeapAllocator::allocate(index_offset(n) + size_t(n) * 4));
			fresh = reinterpret_cast<T *>(memory);
			fresh_order = reinterpret_cast<uint32_t *>(memory + index_offset(n));
		}
		uint32_t kept = n < count ? n : count;
		for (uint32_t i = 0; i < kept; ++i)
			P::relocate(fresh + i, block + order[i], 1);
		for (uint32_t i = kept; i < count; ++i)
			P::remove(block + order[i]);
		if (block)
			DefaultHeapAllocator::release(block);
		block = fresh;
		order = fresh_order;
		for (uint32_t i = 0; i < n; ++i)
			order[i] = i;
		count = kept;
		slots = n;
	}

	// Removes every element in list order; with free_storage the block goes too.
	void clear(bool free_storage = false) {
		for (uint32_t i = 0; i < count; ++i)
			P::remove(block + order[i]);
		count = 0;
		if (!block)
			return;
		if (free_storage) {
			DefaultHeapAllocator::release(block);
			block = nullptr;
			order = nullptr;
			slots = 0;
		} else {
			for (uint32_t i = 0; i < slots; ++i)
				order[i] = i;
		}
	}

protected:
	// Removes the element at list position p; its slot becomes the next free one.
	void drop(uint32_t p) {
		uint32_t slot = order[p];
		P::remove(block + slot);
		std::memmove(order + p, order + p + 1, size_t(count - p - 1) * 4);
		--count;
		order[count] = slot;
	}

private:
	// The index table starts after the slots, on a 4-byte boundary.
	static size_t index_offset(uint32_t n) { return (size_t(n) * sizeof(T) + 3) & ~size_t(3); }

	iterator insert_unaliased(uint32_t p, const T &value) {
		if (count >= slots)
			reserve(grown_capacity(slots));
		uint32_t slot = order[count];
		std::memmove(order + p + 1, order + p, size_t(count - p) * 4);
		order[p] = slot;
		++count;
		P::place(block + slot, value);
		return {this, p};
	}

	void take(array_list_t &other) {
		block = other.block;
		slots = other.slots;
		order = other.order;
		count = other.count;
		other.block = nullptr;
		other.order = nullptr;
		other.slots = other.count = 0;
	}

	T *block = nullptr;
	uint32_t slots = 0;
	uint32_t *order = nullptr;
	uint32_t count = 0;
};

// Values, or raw pointers the list does not own.
template <class T> class array_list : public array_list_t<T, default_ownership_policy<T>> {
public:
	using array_list_t<T, default_ownership_policy<T>>::array_list_t;
};

// Pointers to shared objects, one reference each.
template <class T> class shared_array_list : public array_list_t<T, shared_ptr_ownership_policy<T>> {
	static_assert(std::is_pointer_v<T>, "shared_array_list holds pointers");
	using base = array_list_t<T, shared_ptr_ownership_policy<T>>;

public:
	using base::base;

	// Removes every element equal to the pointer, releasing one reference for each. The block is
	// never halved here.
	void remove(T object) {
		for (uint32_t p = 0; p < base::size();) {
			if ((*this)[p] == object)
				base::drop(p);
			else
				++p;
		}
	}
};

// Owned pointers: removing one deletes its object. Not copyable, since two lists would then
// delete the same objects.
template <class T> class auto_array_list : public array_list_t<T, auto_ptr_ownership_policy<T>> {
	static_assert(std::is_pointer_v<T>, "auto_array_list holds pointers");

public:
	using array_list_t<T, auto_ptr_ownership_policy<T>>::array_list_t;
};

} // namespace vx
