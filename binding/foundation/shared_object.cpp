// The Lua class shared_object: the base of every bound class that the engine counts references
// to. A script may take references of its own and give them back; it can never give back one it
// did not take, so neither its boxes nor the engine lose an object they still hold.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

#include <lua.hpp>

namespace vx::binding {
namespace {

// The registry table counting, per object, the references scripts took with add_ref.
const char added_references_key = 0;

// Leaves the table on the stack.
void PushAddedReferences(lua_State* L) {
	lua_pushlightuserdata(L, const_cast<char*>(&added_references_key));
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_istable(L, -1))
		return;
	lua_pop(L, 1);
	lua_newtable(L);
	lua_pushlightuserdata(L, const_cast<char*>(&added_references_key));
	lua_pushvalue(L, -2);
	lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_Number AddedReferences(lua_State* L, shared_object& object) {
	lua_pushlightuserdata(L, &object);
	lua_rawget(L, -2);
	const lua_Number count = lua_tonumber(L, -1);
	lua_pop(L, 1);
	return count;
}

void SetAddedReferences(lua_State* L, shared_object& object, lua_Number count) {
	lua_pushlightuserdata(L, &object);
	if (count > 0)
		lua_pushnumber(L, count);
	else
		lua_pushnil(L);
	lua_rawset(L, -3);
}

void AddRef(shared_object& object, lua_State* L) {
	PushAddedReferences(L);
	SetAddedReferences(L, object, AddedReferences(L, object) + 1);
	lua_pop(L, 1);
	object.add_ref();
}

void RemoveRef(shared_object& object, lua_State* L) {
	PushAddedReferences(L);
	const lua_Number count = AddedReferences(L, object);
	if (count > 0)
		SetAddedReferences(L, object, count - 1);
	lua_pop(L, 1);
	if (count > 0)
		object.remove_ref();
}

using SharedObjectClass = Class<shared_object,
    Method<"add_ref", &AddRef>,
    Method<"remove_ref", &RemoveRef>,
    Method<"get_refcount", &shared_object::get_refcount>>;

} // namespace

ClassRecord& shared_object_class = SharedObjectClass::record;

} // namespace vx::binding
