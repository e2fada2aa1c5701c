#pragma once

// The class registry of a Lua state (the "SWIG" registry table) and the instance metatables kept
// in it: below the module's opening and the userdata boxes, which both look classes up here.

#include "binding/runtime/class_record.h"

#include <cstddef>

#include <lua.hpp>

namespace vx::binding {

inline constexpr const char *kClassRegistryField = "SWIG";

// The metamethods a class takes from its bases when it does not define them.
inline constexpr const char *kInheritableMetamethods[] = {"__add", "__sub", "__mul",  "__div",     "__mod",
                                                          "__pow", "__unm", "__len",  "__concat",  "__eq",
                                                          "__lt",  "__le",  "__call", "__tostring"};

// Pushes the class registry (the "SWIG" registry table), creating it when missing, with room for
// the given number of classes.
void GetClassRegistry(lua_State *L, std::size_t classes = 0);
// Pushes the instance metatable of a class in this state, or nil.
void PushClassMetatable(lua_State *L, const ClassRecord *record);

} // namespace vx::binding
