#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::io {

// Names numbered in the order they are added, found by exact comparison. Built for many lookups in
// a large set: the hashes lie side by side in one table and are compared before any name, and the
// names share one block, so a lookup touches few cache lines and allocates nothing.
class NameIndex {
public:
	static constexpr uint32_t none = UINT32_MAX;

	// The number of the name, given to it now when it is new; none when the index is full.
	uint32_t Add(std::string_view name);
	// The name's number, or none.
	uint32_t Find(std::string_view name) const;
	std::string_view Name(uint32_t number) const;
	uint32_t Count() const { return uint32_t(starts.size() - 1); }
	void Clear();

private:
	struct Slot {
		uint32_t hash;
		uint32_t number; // none when the slot is free
	};

	static uint32_t Hash(std::string_view name);
	// The slot holding the name, or the free slot where it would go.
	size_t Probe(std::string_view name, uint32_t hash) const;
	bool Grow();

	std::vector<Slot> slots;         // a power of two, at most half in use
	std::vector<uint64_t> starts{0}; // name i is names[starts[i], starts[i + 1])
	std::string names;
};

} // namespace vx::io
