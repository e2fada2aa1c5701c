#pragma once

// Objects known through a base class (a component, a scene system) reach Lua as their real class:
// the object's own registered type names the bound class to use.

#include "binding/runtime/type_info.h"

#include <lua.hpp>

namespace vx {
class Type;
}

namespace vx::binding {

// The bound class of objects whose own registered type is own_type (not null), or null when that
// class is not bound.
TypeInfo *BoundTypeOf(const Type *own_type);

// The pointer to push for an object held through base_type whose own registered type is own_type,
// and in *out the bound type named after own_type (null when that class is not bound).
void *MostDerivedType(void *object, const Type *own_type, const Type *base_type, TypeInfo **out);

// Pushes nil and returns false for a null object; otherwise pushes the object as its most derived
// bound class, or as the fallback type when that class is not bound, with the given own flag.
// References are the caller's business.
bool PushMostDerived(lua_State *L, void *object, const Type *own_type, const Type *base_type, TypeInfo *fallback,
                     int own);

} // namespace vx::binding
