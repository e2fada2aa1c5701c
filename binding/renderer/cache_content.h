#pragma once

// A renderer cache's resources of one kind as a new Lua table, in the cache's order, each value
// holding its own reference.

#include "binding/runtime/results.h"
#include "engine/renderer/resource_cache.h"

#include <lua.hpp>
#include <mutex>

namespace vx::binding {

template <class Resource> Pushed PushCacheContent(lua_State *L, gpu::ResourceCache &cache) {
	std::lock_guard guard(cache.GetLock());
	const uint32_t count = cache.GetCount();
	lua_createtable(L, int(count), 0);
	int at = 0;
	for (uint32_t i = 0; i < count; ++i) {
		auto *resource = dynamic_cast<Resource *>(cache.GetAt(i));
		if (!resource)
			continue;
		PushObject(L, resource, Ownership::Auto);
		lua_rawseti(L, -2, ++at);
	}
	return {1};
}

} // namespace vx::binding
