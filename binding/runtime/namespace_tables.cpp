#include "binding/runtime/namespace_tables.h"

#include "binding/runtime/class_metatables.h"
#include "binding/runtime/class_registry.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/metatable_search.h"
#include "binding/runtime/module_keys.h"
#include "binding/runtime/raw_fields.h"
#include "binding/runtime/userdata_box.h"

#include <cstddef>
#include <cstring>

namespace vx::binding {

namespace {

// Walks over nested namespaces stop here: a longer chain can only be a cycle.
constexpr int kMaxNamespaceDepth = 8;

} // namespace

// "__index" of namespace and static tables. Upvalue: the namespace metatable.
int NamespaceLookup(lua_State *L) {
	lua_settop(L, 2);
	PushEntry(L, lua_upvalueindex(1), ".get", 2);
	if (CallIfCFunction(L, {}, 1))
		return 1;
	PushEntry(L, lua_upvalueindex(1), ".fn", 2);
	if (!lua_isfunction(L, -1)) {
		lua_pop(L, 1);
		lua_pushnil(L);
	}
	return 1;
}

// "__newindex" of namespace and static tables. Upvalue: the namespace metatable.
int NamespaceAssign(lua_State *L) {
	lua_settop(L, 3);
	PushEntry(L, lua_upvalueindex(1), ".set", 2);
	if (CallIfCFunction(L, {3}, 0))
		return 0;
	lua_settop(L, 3);
	// Scripts can reach this function through getmetatable: anything but a table is refused.
	if (!lua_istable(L, 1))
		RaiseKindError(L, "__newindex", 1, "table");
	lua_rawset(L, 1);
	return 0;
}

namespace {

// Sizes of a namespace's tables, counted from its records so that each table is made at its full
// size at once instead of growing (and rehashing) a step at a time. An estimate is enough: a
// table made too small only grows as before.
struct NamespaceSizes {
	std::size_t fields = 0;    // the namespace table
	std::size_t variables = 0; // its ".get" and ".set"
};

void CountNamespace(const NamespaceRecord &ns, NamespaceSizes &sizes, int depth) {
	if (depth > kMaxNamespaceDepth)
		return;
	sizes.fields += ns.functions.size() + ns.constants.size() + ns.classes.size() + ns.namespaces.size();
	sizes.variables += ns.variables.size();
	for (const ClassRecord *record : ns.classes) {
		sizes.fields += record->statics.constants.size() + record->statics.functions.size();
		sizes.variables += record->statics.variables.size();
	}
	for (const NamespaceRecord *part : ns.parts)
		CountNamespace(*part, sizes, depth + 1);
}

// The statics of a class and of its bases, which its static table also holds.
void CountClassStatics(const ClassRecord *record, NamespaceSizes &sizes, int depth) {
	if (depth > kMaxBaseDepth)
		return;
	CountNamespace(record->statics, sizes, 0);
	for (const auto &slot : record->bases)
		if (const ClassRecord *base = slot.load(std::memory_order_acquire))
			CountClassStatics(base, sizes, depth + 1);
}

int TableSize(std::size_t count) { return count < 0x7fffffff ? static_cast<int>(count) : 0x7fffffff; }

void InstallNamespaceMembers(lua_State *L, const NamespaceRecord &ns, int depth);

void RegisterSizedNamespace(lua_State *L, const NamespaceRecord &ns, bool store, const char *name,
                            const NamespaceSizes &sizes) {
	if (!name)
		name = ns.name;
	CheckKeptKeys(L);
	int below = lua_gettop(L);
	lua_createtable(L, 0, TableSize(sizes.fields));
	int table = lua_gettop(L);
	lua_createtable(L, 0, 8);
	int metatable = lua_gettop(L);
	// Each key is pushed before its value, so that no value has to be moved under its key.
	PushKey(L, KeyGet);
	lua_createtable(L, 0, TableSize(sizes.variables));
	lua_rawset(L, metatable);
	PushKey(L, KeySet);
	lua_createtable(L, 0, TableSize(sizes.variables));
	lua_rawset(L, metatable);
	PushKey(L, KeyFn);
	lua_newtable(L);
	lua_rawset(L, metatable);
	PushKey(L, KeyIndex);
	lua_pushvalue(L, metatable);
	lua_pushcclosure(L, NamespaceLookup, 1);
	lua_rawset(L, metatable);
	PushKey(L, KeyNewIndex);
	lua_pushvalue(L, metatable);
	lua_pushcclosure(L, NamespaceAssign, 1);
	lua_rawset(L, metatable);
	lua_setmetatable(L, table);

	InstallNamespaceMembers(L, ns, 0);
	if (store && below > 0 && lua_istable(L, below) && name) {
		lua_pushvalue(L, table);
		RawSetField(L, below, name);
	}
}

// Pointer constants are boxed once the classes exist, so that they get their class metatables.
void InstallConstants(lua_State *L, int table, const ConstantTable &constants, bool pointers) {
	table = AbsIndex(L, table);
	for (const ConstantRecord &constant : constants) {
		if ((constant.kind == ConstantPointer) != pointers)
			continue;
		if (constant.kind < ConstantInteger || constant.kind > ConstantCharacter)
			continue;
		lua_pushstring(L, constant.name);
		switch (constant.kind) {
		case ConstantInteger: lua_pushnumber(L, static_cast<lua_Number>(constant.integer)); break;
		case ConstantNumber: lua_pushnumber(L, constant.number); break;
		case ConstantString: lua_pushstring(L, static_cast<const char *>(constant.pointer)); break;
		case ConstantPointer:
			PushPointer(L, const_cast<void *>(constant.pointer), constant.type, 0, true); // a constant
			break;
		case ConstantBytes: {
			size_t size = constant.integer > 0 ? static_cast<size_t>(constant.integer) : 0;
			void *bytes = lua_newuserdata(L, size);
			if (size && constant.pointer)
				std::memcpy(bytes, constant.pointer, size);
			break;
		}
		case ConstantCharacter: {
			char c = static_cast<char>(constant.integer & 0xFF);
			lua_pushlstring(L, &c, 1);
			break;
		}
		default: break;
		}
		lua_rawset(L, table);
	}
}

// Pushes a function of a namespace, or of the static part of a class (then registered for the
// class, whose metatable is at class_metatable).
void PushStaticFunction(lua_State *L, lua_CFunction function, int class_metatable, const ClassRecord *record) {
	if (record)
		PushClassFunction(L, function, class_metatable, record);
	else
		lua_pushcfunction(L, function);
}

// Functions and constants as raw fields of the table, variables into the metatable's ".get" and
// ".set". The statics of a class give their record, and the class's instance metatable where the
// caller has it at hand (class_metatable, an absolute index; 0 to look it up).
void InstallStaticMembers(lua_State *L, int table, int metatable, const NamespaceRecord &ns,
                          const ClassRecord *record = nullptr, bool constants = true, int class_metatable = 0) {
	table = AbsIndex(L, table);
	metatable = AbsIndex(L, metatable);
	if (constants)
		InstallConstants(L, table, ns.constants, false);
	if (record) {
		if (class_metatable)
			lua_pushvalue(L, class_metatable);
		else
			PushClassMetatable(L, record);
		class_metatable = lua_gettop(L);
	}
	for (const MethodEntry &function : ns.functions) {
		lua_pushstring(L, function.name);
		PushStaticFunction(L, function.function, class_metatable, record);
		lua_rawset(L, table);
	}
	RawGetKey(L, metatable, KeyGet);
	const int get = lua_gettop(L);
	RawGetKey(L, metatable, KeySet);
	const int set = lua_gettop(L);
	for (const AttributeEntry &variable : ns.variables) {
		lua_pushstring(L, variable.name);
		if (variable.setter)
			lua_pushvalue(L, -1);
		PushStaticFunction(L, variable.getter, class_metatable, record);
		lua_rawset(L, get);
		if (variable.setter) {
			PushStaticFunction(L, variable.setter, class_metatable, record);
			lua_rawset(L, set);
		}
	}
	lua_pop(L, record ? 3 : 2);
}

// The statics of the class and its bases; the class's own instance metatable is at class_metatable
// (0 to look it up).
void AddClassStaticDetails(lua_State *L, int table, int metatable, const ClassRecord *record, int depth,
                           bool constants = true, int class_metatable = 0) {
	if (depth > kMaxBaseDepth)
		return;
	for (const auto &slot : record->bases)
		if (const ClassRecord *base = slot.load(std::memory_order_acquire))
			AddClassStaticDetails(L, table, metatable, base, depth + 1, constants && record->copies_base_constants);
	InstallStaticMembers(L, table, metatable, record->statics, record, constants, class_metatable);
	if (constants)
		InstallConstants(L, table, record->statics.constants, true);
}

// Leaves the static table's metatable and then the class's instance metatable on the stack.
void RegisterClassStatic(lua_State *L, const ClassRecord *record) {
	NamespaceSizes sizes;
	CountClassStatics(record, sizes, 0);
	RegisterSizedNamespace(L, record->statics, true, record->name, sizes);
	int table = lua_gettop(L);
	lua_getmetatable(L, table);
	int metatable = lua_gettop(L);
	PushClassMetatable(L, record);
	const int instance = lua_gettop(L);
	if (record->constructor) {
		PushClassFunction(L, record->constructor, instance, record);
		lua_pushvalue(L, metatable);
		lua_pushcclosure(L, FirstConstructorCall, 2);
		RawSetKey(L, metatable, KeyCall);
	}
	AddClassStaticDetails(L, table, metatable, record, 0, true, instance);
	// Both metatables stay, in the table's place.
	lua_settop(L, instance);
	lua_remove(L, table);
}

// Pushes "<class>_<member>": joined in a buffer and interned once (lua_pushfstring formats through
// its own buffer at several times the cost); a name too long for the buffer is formatted.
void PushExportedName(lua_State *L, const char *class_name, const char *member) {
	char joined[256];
	const size_t head = std::strlen(class_name), tail = std::strlen(member);
	if (head + 1 + tail > sizeof joined) {
		lua_pushfstring(L, "%s_%s", class_name, member);
		return;
	}
	std::memcpy(joined, class_name, head);
	joined[head] = '_';
	std::memcpy(joined + head + 1, member, tail);
	lua_pushlstring(L, joined, head + 1 + tail);
}

// A class's own static functions, static values and numeric constants are also members of the
// enclosing namespace, named "<Class>_<name>".
// The class's instance metatable is at class_metatable, above ns; the stack is left at ns.
void ExportStatics(lua_State *L, int ns, const ClassRecord *record, int class_metatable) {
	for (const ConstantRecord &constant : record->statics.constants) {
		if (constant.kind != ConstantInteger && constant.kind != ConstantNumber)
			continue;
		PushExportedName(L, record->name, constant.name);
		lua_pushnumber(L,
		               constant.kind == ConstantInteger ? static_cast<lua_Number>(constant.integer) : constant.number);
		lua_rawset(L, ns);
	}
	for (const MethodEntry &function : record->statics.functions) {
		PushExportedName(L, record->name, function.name);
		PushClassFunction(L, function.function, class_metatable, record);
		lua_rawset(L, ns);
	}
	if (record->statics.variables.empty()) {
		lua_settop(L, ns);
		return;
	}
	lua_getmetatable(L, ns);
	RawGetKey(L, -1, KeyGet);
	RawGetKey(L, -2, KeySet);
	for (const AttributeEntry &variable : record->statics.variables) {
		PushExportedName(L, record->name, variable.name);
		PushClassFunction(L, variable.getter, class_metatable, record);
		lua_rawset(L, -4);
		if (variable.setter) {
			PushExportedName(L, record->name, variable.name);
			PushClassFunction(L, variable.setter, class_metatable, record);
			lua_rawset(L, -3);
		}
	}
	lua_settop(L, ns);
}

void RegisterNamespaceClasses(lua_State *L, std::span<ClassRecord *const> classes) {
	int ns = lua_gettop(L);
	for (const ClassRecord *record : classes) {
		RegisterClassInstance(L, record, 0);
		RegisterClassStatic(L, record);
		const int instance_metatable = lua_gettop(L);
		const int static_metatable = instance_metatable - 1;
		PushKey(L, KeyInstance);
		lua_pushvalue(L, instance_metatable);
		lua_rawset(L, static_metatable);
		PushKey(L, KeyStatic);
		lua_pushvalue(L, static_metatable);
		lua_rawset(L, instance_metatable);
		ExportStatics(L, ns, record, instance_metatable);
	}
}

void InstallNamespaceMembers(lua_State *L, const NamespaceRecord &ns, int depth) {
	if (depth > kMaxNamespaceDepth)
		return;
	int table = lua_gettop(L);
	lua_getmetatable(L, table);
	InstallStaticMembers(L, table, -1, ns);
	lua_pop(L, 1);
	for (const NamespaceRecord *part : ns.parts)
		InstallNamespaceMembers(L, *part, depth + 1);
	RegisterNamespaceClasses(L, ns.classes);
	InstallConstants(L, table, ns.constants, true);
	for (const NamespaceRecord *nested : ns.namespaces) {
		RegisterNamespace(L, *nested, true);
		lua_pop(L, 1);
	}
}

} // namespace

void CollectClasses(const NamespaceRecord &ns, std::vector<ClassRecord *> &classes, int depth) {
	if (depth > kMaxNamespaceDepth)
		return;
	for (ClassRecord *record : ns.classes)
		classes.push_back(record);
	for (const NamespaceRecord *part : ns.parts)
		CollectClasses(*part, classes, depth + 1);
	for (const NamespaceRecord *nested : ns.namespaces)
		CollectClasses(*nested, classes, depth + 1);
}

void RegisterNamespace(lua_State *L, const NamespaceRecord &ns, bool store, const char *name) {
	NamespaceSizes sizes;
	CountNamespace(ns, sizes, 0);
	RegisterSizedNamespace(L, ns, store, name, sizes);
}

} // namespace vx::binding
