#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vx {

// Heap array whose element count is chosen explicitly. Operations that allocate report a failed
// allocation by returning false.
template <class T> class array {
public:
	using value_type = T;
	using iterator = T *;
	using const_iterator = const T *;

	array() = default;
	array(const array &other) { *this = other; }
	array(array &&other) noexcept : elements(other.elements), block(other.block) {
		other.elements = 0;
		other.block = nullptr;
	}
	~array() { release(); }

	// The count becomes exactly n, keeping the first min(n, count) elements.
	bool resize(uint32_t n) {
		if (n == elements)
			return true;
		T *fresh = nullptr;
		if (n) {
			fresh = make_block(n);
			if (!fresh)
				return false;
		}
		uint32_t kept = n < elements ? n : elements;
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (kept)
				std::memcpy(static_cast<void *>(fresh), static_cast<const void *>(block), size_t(kept) * sizeof(T));
		} else {
			for (uint32_t i = 0; i < kept; ++i)
				fresh[i] = block[i];
		}
		release();
		block = fresh;
		elements = n;
		return true;
	}

	// Makes sure at least n elements are allocated, without keeping the contents. A block that is
	// too large by at most 1023 elements is kept, and its count with it. The new block is made
	// before the old one goes, so a refused allocation leaves the array as it was.
	bool allocate(uint32_t n) { return allocate_block(n, !left_unset); }

	// As allocate, but a new block's elements are left unset, for a caller that overwrites them all
	// at once: it spares writing every element twice.
	bool allocate_for_overwrite(uint32_t n) requires std::is_trivially_copyable_v<T> {
		return allocate_block(n, false);
	}

	// Takes over a block of n elements that std::malloc gave (all of them set), in place of the
	// current one: bytes made elsewhere become the array's without a copy.
	void adopt(T *malloc_block, uint32_t n) requires std::is_trivially_copyable_v<T> {
		release();
		block = malloc_block;
		elements = malloc_block ? n : 0;
	}

	bool operator=(const array &other) {
		if (this == &other)
			return true;
		release();
		if (!other.elements)
			return true;
		T *fresh = static_cast<T *>(std::malloc(size_t(other.elements) * sizeof(T)));
		if (!fresh)
			return false;
		if constexpr (std::is_trivially_copyable_v<T>)
			std::memcpy(static_cast<void *>(fresh), static_cast<const void *>(other.block),
			            size_t(other.elements) * sizeof(T));
		else
			for (uint32_t i = 0; i < other.elements; ++i)
				new (fresh + i) T(other.block[i]);
		block = fresh;
		elements = other.elements;
		return true;
	}
	bool operator=(array &&other) noexcept {
		if (this != &other) {
			release();
			std::swap(elements, other.elements);
			std::swap(block, other.block);
		}
		return true;
	}

	uint32_t count() const { return elements; }
	uint32_t size() const { return elements; }
	bool empty() const { return elements == 0; }
	T *data() { return block; }
	const T *data() const { return block; }
	T &operator[](uint32_t i) { return block[i]; }
	const T &operator[](uint32_t i) const { return block[i]; }
	T *begin() { return block; }
	T *end() { return block + elements; }
	const T *begin() const { return block; }
	const T *end() const { return block + elements; }

private:
	// Plain numbers are left unset; everything else (pointers, shared pointers, bools, records) gets
	// its default construction, which zeroes pointers.
	static constexpr bool left_unset = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

	static T *make_block(uint32_t n, bool construct = !left_unset) {
		T *fresh = static_cast<T *>(std::malloc(size_t(n) * sizeof(T)));
		if (!fresh)
			return nullptr;
		if constexpr (!left_unset)
			if (construct)
				for (uint32_t i = 0; i < n; ++i)
					new (fresh + i) T();
		return fresh;
	}

	bool allocate_block(uint32_t n, bool construct) {
		if (n < elements && elements - n <= 1023)
			return true;
		if (!n) {
			release();
			return true;
		}
		T *fresh = make_block(n, construct);
		if (!fresh)
			return false;
		release();
		block = fresh;
		elements = n;
		return true;
	}

	void release() {
		if (!block)
			return;
		if constexpr (!std::is_trivially_destructible_v<T>)
			for (uint32_t i = 0; i < elements; ++i)
				block[i].~T();
		std::free(block);
		block = nullptr;
		elements = 0;
	}

	uint32_t elements = 0;
	T *block = nullptr;
};

// The byte buffer of whole-file loads and saves, read buffers and binary blobs.
using ByteArray = array<char>;

} // namespace vx
