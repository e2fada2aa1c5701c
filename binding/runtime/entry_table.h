#pragma once

// A table of a record's entries (methods, attributes, constants) read by index. The entries are
// either a plain array, or produced by a function that returns entry i: the declared classes use
// the function, whose code holds every name and wrapper address as an immediate operand, so that
// their tables are no data the loader has to relocate when the program starts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

namespace vx::binding {

template <class Entry> class EntryTable {
public:
	// Entry i of a generated table; i is below its size.
	using Producer = Entry (*)(std::size_t i);

	constexpr EntryTable() = default;
	constexpr EntryTable(std::span<const Entry> entries)
	    : entries_(entries.data()), size_(static_cast<uint32_t>(entries.size())) {}
	template <std::size_t N>
	constexpr EntryTable(const std::array<Entry, N> &entries) : EntryTable(std::span<const Entry>(entries)) {}
	template <std::size_t N>
	constexpr EntryTable(const Entry (&entries)[N]) : EntryTable(std::span<const Entry>(entries)) {}
	constexpr EntryTable(Producer producer, std::size_t size)
	    : producer_(producer), size_(static_cast<uint32_t>(size)), produced_(true) {}

	constexpr std::size_t size() const { return size_; }
	constexpr bool empty() const { return size_ == 0; }
	Entry operator[](std::size_t i) const { return produced_ ? producer_(i) : entries_[i]; }

	class iterator {
	public:
		using iterator_category = std::input_iterator_tag;
		using value_type = Entry;
		using difference_type = std::ptrdiff_t;
		using pointer = void;
		using reference = Entry;

		iterator() = default;
		iterator(const EntryTable *table, std::size_t at) : table_(table), at_(at) {}
		Entry operator*() const { return (*table_)[at_]; }
		iterator &operator++() {
			++at_;
			return *this;
		}
		iterator operator++(int) {
			iterator before = *this;
			++at_;
			return before;
		}
		bool operator==(const iterator &other) const { return at_ == other.at_; }

	private:
		const EntryTable *table_ = nullptr;
		std::size_t at_ = 0;
	};
	iterator begin() const { return {this, 0}; }
	iterator end() const { return {this, size_}; }

private:
	union {
		const Entry *entries_ = nullptr;
		Producer producer_;
	};
	uint32_t size_ = 0;
	bool produced_ = false;
};

namespace produced {
template <const auto &Entries> using EntryOf = typename std::remove_cvref_t<decltype(Entries)>::value_type;

// Entry I built from constants in the code, not copied from the array, which is then never emitted.
template <const auto &Entries, std::size_t I> EntryOf<Entries> At() {
	constexpr EntryOf<Entries> entry = Entries[I];
	return entry;
}
template <const auto &Entries, std::size_t... I> EntryOf<Entries> Select(std::size_t i, std::index_sequence<I...>) {
	EntryOf<Entries> found{};
	static_cast<void>(((i == I && (found = At<Entries, I>(), true)) || ...));
	return found;
}
// Marked hot so that the linker places every table's code side by side: the opening reads them
// all, and scattered through the program they would touch a page of code each.
template <const auto &Entries> [[gnu::hot]] EntryOf<Entries> Produce(std::size_t i) {
	return Select<Entries>(i, std::make_index_sequence<Entries.size()>{});
}
} // namespace produced

// The table of a constant array of entries (a static constexpr std::array) as generated code.
template <const auto &Entries> constexpr EntryTable<produced::EntryOf<Entries>> ProducedTable() {
	static_assert(Entries.size() <= UINT32_MAX, "a table holds at most 2^32 - 1 entries");
	if constexpr (Entries.size() == 0)
		return {};
	else
		return {&produced::Produce<Entries>, Entries.size()};
}

} // namespace vx::binding
