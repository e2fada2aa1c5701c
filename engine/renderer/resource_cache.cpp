#include "engine/renderer/resource_cache.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vx::gpu {
namespace {

bool SameName(const string &a, const string &b) {
	const char *x = a.text();
	const char *y = b.text();
	return strcmp(x, y) == 0;
}

constexpr uint32_t max_growth = 65536;

} // namespace

ResourceCache::ResourceCache() { entries.reserve(0); }

ResourceCache::~ResourceCache() {
	std::lock_guard<critical_section> held(lock);
	Clear();
}

Resource *ResourceCache::FindLocked(const string &name) const {
	for (uint32_t i = 0; i < entries.size(); ++i)
		if (SameName(entries[i]->GetName(), name))
			return entries[i];
	return nullptr;
}

Resource *ResourceCache::GetOrCreate(const string &name, bool &existed, Factory factory, void *context) {
	existed = true;
	std::lock_guard<critical_section> held(lock);
	if (Resource *found = FindLocked(name))
		return found;
	existed = false;
	Resource *created = factory(name, context);
	if (!created)
		return nullptr;
	if (entries.size() == entries.capacity()) {
		const uint32_t capacity = entries.capacity();
		entries.reserve(capacity == 0 ? 2 : std::min(capacity * 2, capacity + max_growth));
	}
	entries.push_back(created);
	return created;
}

Resource *ResourceCache::Find(const string &name) {
	std::lock_guard<critical_section> held(lock);
	return FindLocked(name);
}

uint32_t ResourceCache::Purge() {
	const uint32_t before = entries.size();
	for (uint32_t position = 0; position < entries.size();) {
		if (entries[position]->get_refcount() != 1) {
			++position;
			continue;
		}
		// Releasing the last reference queues the deletion; erase halves the storage as it empties.
		entries.erase(position);
	}
	return before - entries.size();
}

void ResourceCache::Clear() { entries.clear(true); }

} // namespace vx::gpu
