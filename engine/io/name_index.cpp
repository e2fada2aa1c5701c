/*
 * Numbers distinct names in the order they are added, through an open-addressed hash table whose
 * slots refer to one shared run of text.
 */
#include "engine/io/name_index.h"

#include <functional>

namespace vx::io {

uint32_t NameIndex::Hash(std::string_view name) {
	const size_t hash = std::hash<std::string_view>()(name);
	return uint32_t(hash ^ (hash >> 32));
}

// Ends only at a match or a free slot, so the table must be neither empty nor full.
size_t NameIndex::Probe(std::string_view name, uint32_t hash) const {
	const size_t mask = slots.size() - 1;
	for (size_t at = hash & mask;; at = (at + 1) & mask) {
		const Slot &slot = slots[at];
		if (slot.number == none || (slot.hash == hash && Name(slot.number) == name))
			return at;
	}
}

bool NameIndex::Grow() {
	const size_t size = slots.empty() ? 16 : slots.size() * 2;
	if (size / 2 > none)
		return false;
	std::vector<Slot> old(size, Slot{0, none});
	old.swap(slots);
	// The names are already distinct, so stored hashes alone place them again.
	for (const Slot &slot : old) {
		if (slot.number == none)
			continue;
		size_t at = slot.hash & (size - 1);
		while (slots[at].number != none)
			at = (at + 1) & (size - 1);
		slots[at] = slot;
	}
	return true;
}

uint32_t NameIndex::Add(std::string_view name) {
	// Keeps the table at most half full: the ninth name takes 16 slots to 32, as 18 > 16.
	if ((size_t(Count()) + 1) * 2 > slots.size() && !Grow())
		return none;
	const uint32_t hash = Hash(name);
	Slot &slot = slots[Probe(name, hash)];
	if (slot.number != none)
		return slot.number;
	slot = Slot{hash, Count()};
	names.append(name);
	starts.push_back(names.size());
	return slot.number;
}

uint32_t NameIndex::Find(std::string_view name) const {
	if (slots.empty())
		return none;
	return slots[Probe(name, Hash(name))].number;
}

// After "ab" and "cde", starts holds 0, 2, 5, so number 1 is 3 bytes from 2.
std::string_view NameIndex::Name(uint32_t number) const {
	return std::string_view(names).substr(starts[number], starts[number + 1] - starts[number]);
}

void NameIndex::Clear() {
	slots.clear();
	starts.assign(1, 0);
	names.clear();
}

} // namespace vx::io
