#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

namespace vx {

template <class K, class V> struct map_entry {
	K key;
	V value;
};

// Key/value table kept in insertion order in an index list and searched linearly by the key's
// equality; the first equal entry wins.
template <class K, class V> class map : public array_list<map_entry<K, V>> {
	using base = array_list<map_entry<K, V>>;

public:
	using entry = map_entry<K, V>;
	using base::base;
	using typename base::const_iterator;
	using typename base::iterator;

	// The value of the entry with this key; an absent key is appended first with an empty value.
	V &operator[](const K &key) {
		iterator found = find(key);
		if (found != base::end())
			return found->value;
		return insert(base::size(), key)->value;
	}

	// The entry at a list position (the map's [] takes keys).
	entry &at(uint32_t position) { return base::operator[](position); }
	const entry &at(uint32_t position) const { return base::operator[](position); }

	// Inserts an entry with a copy of the key and an empty value at a list position.
	iterator insert(uint32_t position, const K &key) { return base::insert(position, entry{key, V()}); }

	// The first entry with this key, or end().
	iterator find(const K &key) { return iterator(this, position_of(key)); }
	const_iterator find(const K &key) const { return const_iterator(this, position_of(key)); }
	bool contains(const K &key) const { return position_of(key) != base::size(); }

private:
	uint32_t position_of(const K &key) const {
		uint32_t p = 0;
		while (p < base::size() && !(at(p).key == key))
			++p;
		return p;
	}
};

// Map from names to shared objects; each entry holds one reference to its value when the value
// is not null.
template <class T> class string_map : public map<string, shared_ptr<T>> {
public:
	using map<string, shared_ptr<T>>::map;
};

} // namespace vx
