/*
 * Keeps named resources in an array, with an index by name beside it for lookups. GetOrCreate
 * searches the index and adds what the factory makes; Purge drops entries that nothing else holds,
 * and Unindex keeps the index in step. Lookups take the lock themselves, while Purge and Clear
 * rely on the caller holding it.
 */
#include "engine/renderer/resource_cache.h"

#include <algorithm>
#include <mutex>

namespace vx::gpu {
namespace {

// Names compare as texts: a null name is the empty one.
std::string_view Key(const string &name) { return std::string_view(name.text()); }

constexpr uint32_t max_growth = 65536;

} // namespace

ResourceCache::ResourceCache() { entries.reserve(0); }

ResourceCache::~ResourceCache() {
	std::lock_guard<critical_section> held(lock);
	Clear();
}

Resource *ResourceCache::FindLocked(const string &name) const {
	const auto found = by_name.find(Key(name));
	return found == by_name.end() ? nullptr : found->second;
}

void ResourceCache::Unindex(Resource *entry) {
	const std::string_view key = Key(entry->GetName());
	const auto found = by_name.find(key);
	if (found == by_name.end() || found->second != entry)
		return;
	by_name.erase(found);
	if (!shared_names)
		return;
	// Another entry with the same name takes over the index slot, so that it can still be found.
	for (uint32_t i = 0; i < entries.size(); ++i) {
		if (entries[i] != entry && Key(entries[i]->GetName()) == key) {
			by_name.emplace(Key(entries[i]->GetName()), entries[i]);
			return;
		}
	}
}

Resource *ResourceCache::GetOrCreate(const string &name, bool &existed, Factory factory, void *context) {
	existed = true;
	std::lock_guard<critical_section> held(lock);
	if (Resource *found = FindLocked(name))
		return found;
	existed = false;
	// The factory runs under the lock, so two threads asking for one name cannot both create it.
	Resource *created = factory(name, context);
	if (!created)
		return nullptr;
	if (entries.size() == entries.capacity()) {
		const uint32_t capacity = entries.capacity();
		// Capacity goes 0, 2, 4 and so on, doubling up to 131072; the next step adds 65536 and
		// gives 196608.
		entries.reserve(capacity == 0 ? 2 : std::min(capacity * 2, capacity + max_growth));
	}
	entries.push_back(created);
	// The factory may name its object differently from the request; if that name is taken, the
	// earlier entry keeps the slot.
	if (!by_name.emplace(Key(created->GetName()), created).second)
		shared_names = true;
	return created;
}

Resource *ResourceCache::Find(const string &name) {
	std::lock_guard<critical_section> held(lock);
	return FindLocked(name);
}

uint32_t ResourceCache::Purge() {
	const uint32_t before = entries.size();
	for (uint32_t position = 0; position < entries.size();) {
		// A count of 1 is the cache's own reference.
		if (entries[position]->get_refcount() != 1) {
			++position;
			continue;
		}
		// Releasing the last reference queues the deletion; erase halves the storage as it empties.
		Resource *dropped = entries[position];
		// Unindex reads the entry's name, so it must come before the erase that may release the
		// entry.
		Unindex(dropped);
		entries.erase(position);
	}
	return before - entries.size();
}

void ResourceCache::Clear() {
	by_name.clear();
	shared_names = false;
	entries.clear(true);
}

} // namespace vx::gpu
