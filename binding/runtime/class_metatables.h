#pragma once

// The instance metatables of the bound classes, one per class and Lua state (class_metatables.cpp):
// Lua fast paths over flat member tables in front, the C search over the class tables behind, and
// the operators a class takes from its bases.

#include "binding/runtime/class_record.h"
#include "binding/runtime/module_keys.h"

#include <span>

#include <lua.hpp>

namespace vx::binding {

// Loads the Lua halves of the fast paths into the registry, once per state.
void EnsureFastPaths(lua_State *L);
// Copies the makers into the slots an opening keeps for them (module_keys.h), after EnsureFastPaths.
void KeepFastPathMakers(lua_State *L);
// Pushes a maker: from its kept slot while a module opens, from the registry otherwise.
void PushFastPathMaker(lua_State *L, KeptMaker maker);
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
	// Gives every base of the given classes a place for its member names, which derived classes
	// copy into their flat tables: each name is then interned once. Answers how many slots they
	// take (0 when the registry is not fresh).
	int PlaceBaseNames(std::span<ClassRecord *const> classes);
	// The places start at stack slot `first`, reserved for the opening; none are kept when
	// `reserved` is not the count PlaceBaseNames answered.
	void KeepBaseNames(int first, int reserved, int placed);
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
// Stands for an operator that only a base defines. Upvalues: the metamethod name, the class.
int MetamethodProxy(lua_State *L);

} // namespace vx::binding
