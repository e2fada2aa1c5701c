#pragma once

// A table of a record's entries (methods, attributes, constants), read by index or in order. The
// code that opens a module reads entries only through it, so that how a record stores them can
// change without touching that code.

#include <array>
#include <cstddef>
#include <span>

namespace vx::binding {

template <class Entry> class EntryTable {
public:
	constexpr EntryTable() = default;
	constexpr EntryTable(std::span<const Entry> entries) : entries_(entries.data()), size_(entries.size()) {}
	template <std::size_t N>
	constexpr EntryTable(const std::array<Entry, N> &entries) : EntryTable(std::span<const Entry>(entries)) {}
	template <std::size_t N>
	constexpr EntryTable(const Entry (&entries)[N]) : EntryTable(std::span<const Entry>(entries)) {}

	constexpr std::size_t size() const { return size_; }
	constexpr bool empty() const { return size_ == 0; }
	const Entry &operator[](std::size_t i) const { return entries_[i]; }

	const Entry *begin() const { return entries_; }
	const Entry *end() const { return entries_ + size_; }

private:
	const Entry *entries_ = nullptr;
	std::size_t size_ = 0;
};

} // namespace vx::binding
