#pragma once

// Opening a bound module in a Lua state: the registry fields, one metatable per class, the static
// class tables, the namespace table, and the globals swig_type and swig_equals. The groups live in
// their own files, each below the one before:
// - module.cpp: the opening itself, the globals, and which C metamethods are the runtime's;
// - namespace_tables.{h,cpp}: the namespace tables and the static sides of the classes;
// - class_metatables.{h,cpp}: the instance metatables, their fast paths and the member search;
// - metatable_search.h: the small helpers the two searches share;
// - class_registry.{h,cpp}: the class registry the metatables are kept in.

#include "binding/runtime/class_record.h"
#include "binding/runtime/class_registry.h"

#include <lua.hpp>

namespace vx::binding {

inline constexpr const char *kModuleRegistryField = "swig_runtime_data_type_pointer4";

// What the module's luaopen function does: always returns 1 with the namespace table on top
// of the stack (the globals table below it). The type tables are built on the first call in the
// process; later states only get their own Lua tables.
int OpenModule(lua_State *L, ModuleDefinition &module);

// True for the C metamethods of the runtime that forward to a wrapper (member and namespace
// lookup and assignment, operator proxies): error positions look through their frames.
bool IsRuntimeMetamethod(lua_CFunction function);

// The globals swig_type and swig_equals.
int TypeNameOf(lua_State *L);
int EqualObjects(lua_State *L);

} // namespace vx::binding
