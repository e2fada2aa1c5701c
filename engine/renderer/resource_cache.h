#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/string.h"
#include "engine/renderer/resource.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vx::gpu {

// Shared resources by name, in insertion order, one reference each, so that loading a path twice
// gives the same object.
class ResourceCache {
public:
	using Factory = Resource *(*)(const string &name, void *context);

	ResourceCache();
	~ResourceCache();

	// The entry of that name, else the factory's new resource inserted (the factory runs under the
	// lock and must not use this cache). existed tells which; the result carries no extra reference.
	Resource *GetOrCreate(const string &name, bool &existed, Factory factory, void *context = nullptr);
	template <class F> Resource *GetOrCreate(const string &name, bool &existed, F &&factory) {
		auto call = [&factory](const string &n) -> Resource * { return factory(n); };
		using Call = decltype(call);
		return GetOrCreate(
		    name, existed, [](const string &n, void *c) -> Resource * { return (*static_cast<Call *>(c))(n); }, &call);
	}
	// No reference is added.
	Resource *Find(const string &name);
	// Drops the entries only the cache holds; returns how many. The caller holds the lock.
	uint32_t Purge();
	// Releases every entry. The caller holds the lock.
	void Clear();

	uint32_t GetCount() const { return entries.size(); }
	uint32_t GetCapacity() const { return entries.capacity(); }
	// The entry at an insertion-order position. The caller holds the lock.
	Resource *GetAt(uint32_t position) const { return entries[position]; }

	critical_section &GetLock() { return lock; }

private:
	Resource *FindLocked(const string &name) const;
	// Drops the entry's name from the index, handing it to a later entry of the same name if any.
	void Unindex(Resource *entry);

	critical_section lock;
	shared_array_list<Resource *> entries;
	// The first entry of each name, so that a lookup does not walk the list. Keys view the entries'
	// own names, which live as long as the cache holds them.
	std::unordered_map<std::string_view, Resource *> by_name;
	// Whether two entries ever shared a name (a factory may name its resource differently from the
	// name asked): only then does dropping an entry look for another of its name.
	bool shared_names = false;
};

} // namespace vx::gpu
