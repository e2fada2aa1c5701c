/*
 * Maps each open Lua state to its machine and generation, with one lock around every access.
 * LockOpenState returns true with that lock still held, so each success needs one
 * UnlockOpenStates, as WithOpenState does.
 */
#include "engine/script/lua_state_map.h"

#include <map>
#include <mutex>

namespace vx::script {
namespace {

struct OpenState {
	LuaVM *machine;
	uint64_t generation;
};

// Recursive, so that an action run by WithOpenState can call these functions on its own thread
// without deadlock.
std::recursive_mutex &MapLock() {
	static std::recursive_mutex lock;
	return lock;
}

std::map<lua_State *, OpenState> &Map() {
	static std::map<lua_State *, OpenState> states;
	return states;
}

// Incremented before use: the first opening gets 1, and 0 matches none.
uint64_t last_generation = 0;

} // namespace

uint64_t AddOpenState(lua_State *L, LuaVM *machine) {
	std::lock_guard guard(MapLock());
	const uint64_t generation = ++last_generation;
	Map()[L] = OpenState{machine, generation};
	return generation;
}

void RemoveOpenState(lua_State *L) {
	std::lock_guard guard(MapLock());
	Map().erase(L);
}

LuaVM *FindOpenState(lua_State *L) {
	std::lock_guard guard(MapLock());
	auto found = Map().find(L);
	return found == Map().end() ? nullptr : found->second.machine;
}

namespace detail {

bool LockOpenState(lua_State *L, uint64_t generation) {
	MapLock().lock();
	auto found = Map().find(L);
	if (found != Map().end() && found->second.generation == generation)
		return true;
	MapLock().unlock();
	return false;
}

void UnlockOpenStates() { MapLock().unlock(); }

} // namespace detail
} // namespace vx::script
