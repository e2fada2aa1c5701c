/*
 * Opening runs in two stages. Under the module lock, the classes collected from the namespace tree
 * are linked into type tables shared by the process; then this state gets its registry fields,
 * globals and namespace table. The key slots lie at the bottom of the opening's stack from start
 * to Release, so steps in between must not drop below them.
 */
#include "binding/runtime/module.h"

#include "binding/runtime/class_metatables.h"
#include "binding/runtime/class_registry.h"
#include "binding/runtime/module_keys.h"
#include "binding/runtime/module_lock.h"
#include "binding/runtime/namespace_tables.h"
#include "binding/runtime/raw_fields.h"
#include "binding/runtime/userdata_box.h"

#include <vector>

namespace vx::binding {

bool IsRuntimeMetamethod(lua_CFunction function) {
	return function == MemberLookup || function == MemberAssign || function == MethodLookup ||
	       function == FirstMemberLookup || function == FirstMemberAssign || function == FirstConstructorCall ||
	       function == NamespaceLookup || function == NamespaceAssign || function == MetamethodProxy;
}

int TypeNameOf(lua_State *L) {
	lua_pushstring(L, ArgumentTypeName(L, 1));
	return 1;
}

int EqualObjects(lua_State *L) {
	UserdataBox *a = ToBox(L, 1);
	UserdataBox *b = ToBox(L, 2);
	// Without two boxes there is no result, which a script sees as nil; otherwise only the
	// addresses count, not the types.
	if (!a || !b)
		return 0;
	lua_pushboolean(L, a->pointer == b->pointer);
	return 1;
}

int OpenModule(lua_State *L, ModuleDefinition &module) {
	ModuleKeySlots keys(L);
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	int globals = lua_gettop(L);
	std::vector<ClassRecord *> classes;
	CollectClasses(module.root, classes, 0);
	{
		std::lock_guard guard(ModuleLock());
		bool first = module.types.next.load(std::memory_order_acquire) == nullptr;
		if (first) {
			std::vector<TypeInfo *> class_types;
			for (ClassRecord *record : classes) {
				ClassRecord *expected = nullptr;
				// Only a null class_record is filled, so a record set earlier stays.
				record->type->class_record.compare_exchange_strong(expected, record);
				class_types.push_back(record->type);
			}
			InitializeModule(&module.types, class_types);
			PropagateClassRecords(&module.types);
		}
		ResolveBaseClasses(&module.types, &module.types);
	}
	RawGetField(L, LUA_REGISTRYINDEX, kModuleRegistryField);
	bool has_ring = lua_islightuserdata(L, -1);
	lua_pop(L, 1);
	if (!has_ring) {
		lua_pushlightuserdata(L, &module.types);
		RawSetField(L, LUA_REGISTRYINDEX, kModuleRegistryField);
	}
	RawGetField(L, LUA_REGISTRYINDEX, kClassRegistryField);
	// Noted before GetClassRegistry, after which a new registry could not be told from an old one.
	const bool fresh_registry = lua_isnil(L, -1);
	lua_pop(L, 1);
	GetClassRegistry(L, classes.size());
	keys.KeepClassRegistry();
	FreshClassRegistryScope fresh(L, fresh_registry);
	EnsureMarkerMetatable(L);

	RawSetFunction(L, globals, "swig_type", TypeNameOf);
	RawSetFunction(L, globals, "swig_equals", EqualObjects);
	// The module goes into the globals, which it finds right below it.
	lua_pushvalue(L, globals);
	RegisterNamespace(L, module.root, true);
	// Drops the second copy of the globals. Release then takes out the 17 slots underneath (16
	// names and the class registry), leaving the globals table with the namespace table on top.
	lua_remove(L, -2);
	keys.Release();
	return 1;
}

} // namespace vx::binding
