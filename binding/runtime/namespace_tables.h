#pragma once

// The namespace tables and the static tables of the bound classes (namespace_tables.cpp): their
// functions, variables and constants, each class's instance and static sides linked, and the
// statics a class exports into its namespace.

#include "binding/runtime/class_record.h"

#include <vector>

#include <lua.hpp>

namespace vx::binding {

// Creates the namespace table (and registers its classes and nested namespaces); when store is
// set, stores it into the table below under its name. Leaves the namespace table on top.
void RegisterNamespace(lua_State *L, const NamespaceRecord &ns, bool store, const char *name = nullptr);

// Every class of the namespace, its parts and nested namespaces.
void CollectClasses(const NamespaceRecord &ns, std::vector<ClassRecord *> &classes, int depth);

// "__index" and "__newindex" of namespace and static tables.
int NamespaceLookup(lua_State *L);
int NamespaceAssign(lua_State *L);

} // namespace vx::binding
