#include "binding/runtime/script_references.h"

#include <new>
#include <unordered_map>

namespace vx::binding {
namespace {

struct Held {
	int64_t count = 0;
	// No one counted references on the object when the script took its first one (an engine
	// object handed out without a reference): its last reference is never released, since that
	// would destroy an object the engine owns by other means.
	bool uncounted = false;
};
using Tally = std::unordered_map<const shared_object *, Held>;

void Release(const shared_object *object, const Held &held) {
	if (held.uncounted && object->get_refcount() <= 1)
		return;
	const_cast<shared_object *>(object)->remove_ref();
}

const char kTallyKey = 0;

int ReleaseTally(lua_State *L) {
	auto *tally = static_cast<Tally *>(lua_touserdata(L, 1));
	for (auto &[object, held] : *tally)
		for (; held.count > 0; --held.count)
			Release(object, held);
	tally->~Tally();
	return 0;
}

// The tally of the state, created on first use; null when none exists and create is false.
Tally *StateTally(lua_State *L, bool create) {
	lua_pushlightuserdata(L, const_cast<char *>(&kTallyKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	auto *tally = static_cast<Tally *>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	if (tally || !create)
		return tally;
	lua_pushlightuserdata(L, const_cast<char *>(&kTallyKey));
	tally = new (lua_newuserdata(L, sizeof(Tally))) Tally();
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, &ReleaseTally);
	lua_setfield(L, -2, "__gc");
	lua_setmetatable(L, -2);
	lua_rawset(L, LUA_REGISTRYINDEX);
	return tally;
}

} // namespace

void AddScriptReference(lua_State *L, shared_object &object) {
	Tally *tally = StateTally(L, true);
	auto [entry, first] = tally->try_emplace(&object);
	Held &held = entry->second;
	if (first)
		held.uncounted = object.get_refcount() == 0;
	object.add_ref();
	++held.count;
}

bool RemoveScriptReference(lua_State *L, shared_object &object) {
	Tally *tally = StateTally(L, false);
	if (!tally)
		return false;
	auto found = tally->find(&object);
	if (found == tally->end() || found->second.count == 0)
		return false;
	Held held = found->second;
	// An uncounted object keeps its entry, so that it stays known as one.
	if (--found->second.count == 0 && !held.uncounted)
		tally->erase(found);
	Release(&object, held); // may destroy the object: nothing reads it afterwards
	return true;
}

int64_t ScriptReferenceCount(lua_State *L, const shared_object &object) {
	Tally *tally = StateTally(L, false);
	if (!tally)
		return 0;
	auto found = tally->find(&object);
	return found == tally->end() ? 0 : found->second.count;
}

} // namespace vx::binding
