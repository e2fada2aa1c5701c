#pragma once

// The instance metatables of the bound classes, one per class and Lua state (class_metatables.cpp):
// the C search over the class tables, with Lua fast paths over flat member tables put in front on
// the class's first lookup, and the operators a class takes from its bases.

#include "binding/runtime/class_record.h"

#include <lua.hpp>

namespace vx::binding {

// The metatable of boxes whose class has none in this state, kept in the registry.
void EnsureMarkerMetatable(lua_State *L);
// While alive, a module is being opened into a state whose class registry that opening made
// itself: the operators each instance metatable holds are remembered as the classes are made, so
// that a derived class learns its bases' operators without reading their tables.
class FreshClassRegistryScope {
public:
	FreshClassRegistryScope(lua_State *L, bool fresh);
	~FreshClassRegistryScope();
	FreshClassRegistryScope(const FreshClassRegistryScope &) = delete;
	FreshClassRegistryScope &operator=(const FreshClassRegistryScope &) = delete;

private:
	void *previous;
	bool active;
};

// Makes the instance metatable of the class, after those of its bases, unless the class registry
// holds it already.
void RegisterClassInstance(lua_State *L, const ClassRecord *record, int depth);

// The C metamethods behind the fast paths: the full "__index" and "__newindex" of instance
// metatables, and the "__index" of the flat method table of a class without attributes.
int MemberLookup(lua_State *L);
int MemberAssign(lua_State *L);
int MethodLookup(lua_State *L);
// The "__index" and "__newindex" an instance metatable is made with: the first call of either makes
// the class's flat tables and puts its fast paths in their place, then answers as the full search
// does (as they do if kept and called again). Upvalues: the metatable, the class record.
int FirstMemberLookup(lua_State *L);
int FirstMemberAssign(lua_State *L);
// The "__call" a class table with a constructor is made with: the first call puts the Lua fast path
// in its place, then constructs. Upvalues: the constructor, the class table's metatable.
int FirstConstructorCall(lua_State *L);
// Stands for an operator that only a base defines. Upvalues: the metamethod name, the class.
int MetamethodProxy(lua_State *L);

} // namespace vx::binding
