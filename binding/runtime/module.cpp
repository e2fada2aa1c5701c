#include "binding/runtime/module.h"

#include "binding/runtime/class_registry.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/module_lock.h"
#include "binding/runtime/raw_fields.h"
#include "binding/runtime/userdata_box.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace vx::binding {
namespace {

// Walks over bases and nested namespaces stop here: a longer chain can only be a cycle.
constexpr int kMaxBaseDepth = 32;
constexpr int kMaxNamespaceDepth = 8;

// Lua halves of the hot paths, so that LuaJIT traces them. Every class gets flat tables of the
// members it can reach (its own and its bases', in lookup order), so a method or attribute of any
// depth costs one or two table reads; anything else goes to the C search over the live tables.
// A constructor call through the class table is a tail call, so its errors show the script's
// position.
const char kFastPathSource[] = R"(
local function member_lookup(fn, get, slow)
	return function(object, key)
		local f = fn[key]
		if f ~= nil then return f end
		f = get[key]
		if f ~= nil then return f(object) end
		return slow(object, key)
	end
end
local function member_assign(set, slow)
	return function(object, key, value)
		local f = set[key]
		if f ~= nil then return f(object, value) end
		return slow(object, key, value)
	end
end
local function constructor_call(constructor)
	return function(_, ...) return constructor(...) end
end
return member_lookup, member_assign, constructor_call
)";
const char kMemberLookupMakerKey = 0;
const char kMemberAssignMakerKey = 0;
const char kConstructorCallMakerKey = 0;

// A function of the class whose metatable is at `metatable`, as the closure PushClassFunction makes.
void RawSetClassFunction(lua_State *L, int table, const char *name, lua_CFunction function, int metatable,
                         const ClassRecord *record) {
	table = AbsIndex(L, table);
	PushClassFunction(L, function, AbsIndex(L, metatable), record);
	RawSetField(L, table, name);
}

// When the value on top is a function the runtime registered for the class `from` (a closure
// over that class's metatable and record), replaces it by the same function registered for
// `to`, whose metatable is at `metatable`: a class's flat tables hold its own closures for the
// members it inherits. Any other value is left as it is.
void RebindClassFunction(lua_State *L, const ClassRecord *from, int metatable, const ClassRecord *to) {
	lua_CFunction function = lua_tocfunction(L, -1);
	if (!function || from == to)
		return;
	bool registered = false;
	if (lua_getupvalue(L, -1, kClassRecordUpvalue)) {
		registered = lua_touserdata(L, -1) == from && lua_islightuserdata(L, -1);
		lua_pop(L, 1);
	}
	if (registered && lua_getupvalue(L, -1, kClassRecordUpvalue + 1)) {
		lua_pop(L, 1);
		registered = false;
	}
	if (!registered)
		return;
	lua_pop(L, 1);
	PushClassFunction(L, function, metatable, to);
}

// Calls the function on top with the given values below it taken as arguments (n values).
void CallWith(lua_State *L, int n, int results) { lua_call(L, n, results); }

// When the value on top is a C function, calls it with copies of the values at `arguments`, leaving
// its `results`; otherwise pops it.
bool CallIfCFunction(lua_State *L, std::initializer_list<int> arguments, int results) {
	if (!lua_iscfunction(L, -1)) {
		lua_pop(L, 1);
		return false;
	}
	for (int index : arguments)
		lua_pushvalue(L, index);
	CallWith(L, int(arguments.size()), results);
	return true;
}

// Pushes metatable[field][value at key] (nil when either is missing).
void PushEntry(lua_State *L, int metatable, const char *field, int key) {
	RawGetField(L, metatable, field);
	if (lua_istable(L, -1)) {
		lua_pushvalue(L, key);
		lua_rawget(L, -2);
		lua_remove(L, -2);
	} else {
		lua_pop(L, 1);
		lua_pushnil(L);
	}
}

// The class of an instance metatable's closures (upvalue 2).
const ClassRecord *UpvalueRecord(lua_State *L) {
	return static_cast<const ClassRecord *>(lua_touserdata(L, lua_upvalueindex(2)));
}

// Visits the class and then each base, depth first in base order. The bases come from the class
// records, never from the scripts' ".bases" tables, so no edit of those can make a search loop.
template <class Visit> bool ForEachClass(const ClassRecord *record, int depth, Visit visit) {
	if (!record || depth > kMaxBaseDepth)
		return false;
	if (visit(record))
		return true;
	for (const auto &slot : record->bases)
		if (ForEachClass(slot.load(std::memory_order_acquire), depth + 1, visit))
			return true;
	return false;
}

// Searches one metatable for a member of the object at 1 under the key at 2. On success exactly
// one value is left on the stack.
bool LookupMember(lua_State *L, int metatable) {
	metatable = AbsIndex(L, metatable);
	PushEntry(L, metatable, ".get", 2);
	if (CallIfCFunction(L, {1}, 1))
		return true;
	PushEntry(L, metatable, ".fn", 2);
	if (lua_isfunction(L, -1))
		return true;
	lua_pop(L, 1);
	RawGetField(L, metatable, "__getitem");
	return CallIfCFunction(L, {1, 2}, 1);
}

// Assigns the value at 3 to the key at 2 of the object at 1; nothing is left on the stack.
bool AssignMember(lua_State *L, int metatable) {
	metatable = AbsIndex(L, metatable);
	PushEntry(L, metatable, ".set", 2);
	if (CallIfCFunction(L, {1, 3}, 0))
		return true;
	RawGetField(L, metatable, "__setitem");
	return CallIfCFunction(L, {1, 2, 3}, 0);
}

// The full "__index" of instance metatables, where the Lua fast path ends for anything its flat
// tables lack. Upvalues: the metatable, the class record.
int MemberLookup(lua_State *L) {
	lua_settop(L, 2);
	int top = lua_gettop(L);
	bool found = ForEachClass(UpvalueRecord(L), 0, [&](const ClassRecord *record) {
		PushClassMetatable(L, record);
		if (lua_istable(L, -1) && LookupMember(L, -1)) {
			lua_replace(L, top + 1);
			return true;
		}
		lua_settop(L, top);
		return false;
	});
	if (!found)
		lua_pushnil(L);
	lua_settop(L, top + 1);
	return 1;
}

// "__index" of the flat method table of a class without attributes: a method that scripts added
// to a ".fn" table of the class or a base. Upvalue: the class record.
int MethodLookup(lua_State *L) {
	lua_settop(L, 2);
	const auto *record = static_cast<const ClassRecord *>(lua_touserdata(L, lua_upvalueindex(1)));
	bool found = ForEachClass(record, 0, [&](const ClassRecord *cls) {
		PushClassMetatable(L, cls);
		if (lua_istable(L, -1)) {
			PushEntry(L, -1, ".fn", 2);
			if (lua_isfunction(L, -1))
				return true;
		}
		lua_settop(L, 2);
		return false;
	});
	if (!found)
		lua_pushnil(L);
	return 1;
}

// Whether the class or a base answers unknown names itself ("__getitem").
bool HandlesUnknownNames(const ClassRecord *record) {
	return ForEachClass(record, 0, [](const ClassRecord *cls) {
		for (const MethodEntry &method : cls->metamethods)
			if (std::strcmp(method.name, "__getitem") == 0)
				return true;
		return false;
	});
}

// "__newindex" of instance metatables, behind the fast path. Upvalues: the metatable, the class
// record.
int MemberAssign(lua_State *L) {
	lua_settop(L, 3);
	bool found = ForEachClass(UpvalueRecord(L), 0, [&](const ClassRecord *record) {
		PushClassMetatable(L, record);
		bool done = lua_istable(L, -1) && AssignMember(L, -1);
		lua_settop(L, 3);
		return done;
	});
	if (found)
		return 0;
	PushErrorString(L, "Assignment not possible. No setter/member with this name. For custom assignments implement "
	                   "__setitem method.");
	RaiseTop(L);
}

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

int DefaultToString(lua_State *L) {
	const char *type = "userdata";
	if (lua_getmetatable(L, 1)) {
		RawGetField(L, -1, ".type");
		if (lua_isstring(L, -1))
			type = lua_tostring(L, -1);
	}
	lua_pushfstring(L, "<%s userdata: %p>", type, lua_topointer(L, 1));
	return 1;
}

int DefaultEquals(lua_State *L) {
	UserdataBox *a = ToBox(L, 1);
	UserdataBox *b = ToBox(L, 2);
	lua_pushboolean(L, a && b && a->pointer == b->pointer);
	return 1;
}

// Stands for an operator that only a base defines. Upvalues: the metamethod name, the class.
int MetamethodProxy(lua_State *L);

bool FindBaseMetamethod(lua_State *L, const ClassRecord *record, int depth) {
	if (depth > kMaxBaseDepth)
		return false;
	for (const auto &slot : record->bases) {
		const ClassRecord *base = slot.load(std::memory_order_acquire);
		if (!base)
			continue;
		PushClassMetatable(L, base);
		if (lua_istable(L, -1)) {
			lua_pushvalue(L, lua_upvalueindex(1));
			lua_rawget(L, -2);
			if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != MetamethodProxy) {
				lua_remove(L, -2);
				return true;
			}
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		if (FindBaseMetamethod(L, base, depth + 1))
			return true;
	}
	return false;
}

int MetamethodProxy(lua_State *L) {
	int count = lua_gettop(L);
	auto *record = static_cast<const ClassRecord *>(lua_touserdata(L, lua_upvalueindex(2)));
	if (!FindBaseMetamethod(L, record, 0)) {
		PushErrorString(L, "The metamethod proxy is set, but it failed to find actual metamethod. Memory corruption "
		                   "is most likely explanation.");
		RaiseTop(L);
	}
	lua_insert(L, 1);
	lua_call(L, count, LUA_MULTRET);
	return lua_gettop(L);
}

void AddInheritedMetamethods(lua_State *L, const ClassRecord *record, int metatable) {
	metatable = AbsIndex(L, metatable);
	GetClassRegistry(L);
	RawGetField(L, -1, ".library");
	RawGetField(L, -1, "inheritable_metamethods");
	int names = lua_gettop(L);
	if (lua_istable(L, names)) {
		lua_pushnil(L);
		while (lua_next(L, names)) {
			bool inheritable = lua_type(L, -2) == LUA_TSTRING && lua_toboolean(L, -1);
			lua_pop(L, 1);
			if (!inheritable)
				continue;
			lua_pushvalue(L, -1);
			lua_rawget(L, metatable);
			bool present = !lua_isnil(L, -1);
			lua_pop(L, 1);
			if (present)
				continue;
			bool base_has = false;
			for (const auto &slot : record->bases) {
				const ClassRecord *base = slot.load(std::memory_order_acquire);
				if (!base)
					continue;
				PushClassMetatable(L, base);
				if (lua_istable(L, -1)) {
					lua_pushvalue(L, -2);
					lua_rawget(L, -2);
					base_has = !lua_isnil(L, -1);
					lua_pop(L, 1);
				}
				lua_pop(L, 1);
				if (base_has)
					break;
			}
			if (!base_has)
				continue;
			lua_pushvalue(L, -1); // key
			lua_pushvalue(L, -1); // upvalue 1: the name
			lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
			lua_pushcclosure(L, MetamethodProxy, 2);
			lua_rawset(L, metatable);
		}
	}
	lua_settop(L, names - 3);
	RawGetField(L, metatable, "__tostring");
	if (lua_isnil(L, -1))
		RawSetFunction(L, metatable, "__tostring", DefaultToString);
	lua_pop(L, 1);
	RawGetField(L, metatable, "__eq");
	if (lua_isnil(L, -1))
		RawSetFunction(L, metatable, "__eq", DefaultEquals);
	lua_pop(L, 1);
}

void SetBoxMarker(lua_State *L, int metatable) { MarkBoxMetatable(L, AbsIndex(L, metatable)); }

void EnsureFastPaths(lua_State *L) {
	lua_pushlightuserdata(L, const_cast<char *>(&kMemberLookupMakerKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	bool present = lua_isfunction(L, -1);
	lua_pop(L, 1);
	if (present)
		return;
	luaL_loadbuffer(L, kFastPathSource, sizeof kFastPathSource - 1, kInternalChunkName);
	lua_call(L, 0, 3);
	for (const char *key : {&kConstructorCallMakerKey, &kMemberAssignMakerKey, &kMemberLookupMakerKey}) {
		lua_pushlightuserdata(L, const_cast<char *>(key));
		lua_insert(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
}

// Copies the entries of field (".get", ".fn" or ".set") of the metatable at `metatable` that no
// table of `claimed` holds yet into `into`: the first class of the search order wins a name.
void ClaimMembers(lua_State *L, int metatable, const char *field, int into, std::initializer_list<int> claimed,
                  const ClassRecord *from, int own_metatable, const ClassRecord *record) {
	RawGetField(L, metatable, field);
	int source = lua_gettop(L);
	if (lua_istable(L, source)) {
		lua_pushnil(L);
		while (lua_next(L, source)) {
			bool taken = !lua_isfunction(L, -1);
			for (int table : claimed) {
				lua_pushvalue(L, -2);
				lua_rawget(L, table);
				taken = taken || !lua_isnil(L, -1);
				lua_pop(L, 1);
			}
			if (taken) {
				lua_pop(L, 1);
				continue;
			}
			RebindClassFunction(L, from, own_metatable, record);
			lua_pushvalue(L, -2);
			lua_insert(L, -2);
			lua_rawset(L, into);
		}
	}
	lua_settop(L, source - 1);
}

// The flat member tables of a class: every method, getter and setter reachable from it, in the
// order of the full search, up to a class that handles unknown names itself (__getitem,
// __setitem). Leaves fn, get and set on the stack.
void PushFlatMembers(lua_State *L, const ClassRecord *record, int own_metatable) {
	lua_newtable(L);
	int fn = lua_gettop(L);
	lua_newtable(L);
	int get = lua_gettop(L);
	lua_newtable(L);
	int set = lua_gettop(L);
	bool reading = true, writing = true;
	ForEachClass(record, 0, [&](const ClassRecord *cls) {
		PushClassMetatable(L, cls);
		int metatable = lua_gettop(L);
		if (lua_istable(L, metatable)) {
			if (reading) {
				ClaimMembers(L, metatable, ".get", get, {get, fn}, cls, own_metatable, record);
				ClaimMembers(L, metatable, ".fn", fn, {get, fn}, cls, own_metatable, record);
				RawGetField(L, metatable, "__getitem");
				reading = lua_isnil(L, -1);
				lua_pop(L, 1);
			}
			if (writing) {
				ClaimMembers(L, metatable, ".set", set, {set}, cls, own_metatable, record);
				RawGetField(L, metatable, "__setitem");
				writing = lua_isnil(L, -1);
				lua_pop(L, 1);
			}
		}
		lua_settop(L, metatable - 1);
		return !reading && !writing;
	});
}

void EnsureMarkerMetatable(lua_State *L) {
	lua_pushlightuserdata(L, const_cast<char *>(&kMarkerMetatableKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	bool present = lua_istable(L, -1);
	lua_pop(L, 1);
	if (present)
		return;
	lua_pushlightuserdata(L, const_cast<char *>(&kMarkerMetatableKey));
	lua_newtable(L);
	SetBoxMarker(L, -1);
	lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes a Lua fast path made by its maker from the given flat tables, with the C search (a
// closure over the metatable and the class record) behind it.
void PushFastPath(lua_State *L, const char *maker, std::initializer_list<int> tables, int metatable,
                  const ClassRecord *record, lua_CFunction slow) {
	lua_pushlightuserdata(L, const_cast<char *>(maker));
	lua_rawget(L, LUA_REGISTRYINDEX);
	for (int table : tables)
		lua_pushvalue(L, table);
	lua_pushvalue(L, metatable);
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	lua_pushcclosure(L, slow, 2);
	lua_call(L, static_cast<int>(tables.size()) + 1, 1);
}

void RegisterClassInstance(lua_State *L, const ClassRecord *record, int depth) {
	if (depth > kMaxBaseDepth)
		return;
	GetClassRegistry(L);
	int registry = lua_gettop(L);
	RawGetField(L, registry, record->qualified_name);
	bool present = !lua_isnil(L, -1);
	lua_pop(L, 1);
	if (present) {
		lua_pop(L, 1);
		return;
	}
	for (const auto &slot : record->bases)
		if (const ClassRecord *base = slot.load(std::memory_order_acquire))
			RegisterClassInstance(L, base, depth + 1);

	lua_newtable(L);
	int metatable = lua_gettop(L);
	SetBoxMarker(L, metatable);
	lua_pushstring(L, record->qualified_name);
	RawSetField(L, metatable, ".type");
	lua_newtable(L);
	RawSetField(L, metatable, ".bases");
	lua_newtable(L);
	int get = lua_gettop(L);
	lua_newtable(L);
	int set = lua_gettop(L);
	lua_newtable(L);
	int fn = lua_gettop(L);
	RawSetFunction(L, fn, "__disown", DisownObject);
	lua_pushvalue(L, get);
	RawSetField(L, metatable, ".get");
	lua_pushvalue(L, set);
	RawSetField(L, metatable, ".set");
	lua_pushvalue(L, fn);
	RawSetField(L, metatable, ".fn");
	RawSetClassFunction(L, metatable, "__gc", CollectObject, metatable, record);

	lua_pushvalue(L, metatable);
	RawSetField(L, registry, record->qualified_name);
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	lua_pushvalue(L, metatable);
	lua_rawset(L, LUA_REGISTRYINDEX);

	// Details: bases, attributes, methods, metamethods, inherited metamethods.
	RawGetField(L, metatable, ".bases");
	int position = 1;
	for (const auto &slot : record->bases) {
		if (const ClassRecord *base = slot.load(std::memory_order_acquire)) {
			PushClassMetatable(L, base);
			lua_rawseti(L, -2, position++);
		}
	}
	lua_pop(L, 1);
	for (const AttributeEntry &attribute : record->attributes) {
		RawSetClassFunction(L, get, attribute.name, attribute.getter, metatable, record);
		if (attribute.setter)
			RawSetClassFunction(L, set, attribute.name, attribute.setter, metatable, record);
	}
	for (const MethodEntry &method : record->methods)
		RawSetClassFunction(L, fn, method.name, method.function, metatable, record);
	for (const MethodEntry &method : record->metamethods)
		RawSetClassFunction(L, metatable, method.name, method.function, metatable, record);
	AddInheritedMetamethods(L, record, metatable);

	// "__index" and "__newindex": the Lua fast paths over the flat tables, the C search behind.
	PushFlatMembers(L, record, metatable);
	int flat = lua_gettop(L) - 2;
	lua_pushnil(L);
	bool has_getters = lua_next(L, flat + 1) != 0;
	lua_settop(L, flat + 2);
	if (!has_getters && !HandlesUnknownNames(record)) {
		// A class whose objects have no attributes finds its methods in one plain table read, as
		// a hand-written class does; names the table lacks go on to the class tables.
		lua_createtable(L, 0, 1);
		lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
		lua_pushcclosure(L, MethodLookup, 1);
		RawSetField(L, -2, "__index");
		lua_setmetatable(L, flat);
		lua_pushvalue(L, flat);
	} else {
		PushFastPath(L, &kMemberLookupMakerKey, {flat, flat + 1}, metatable, record, MemberLookup);
	}
	RawSetField(L, metatable, "__index");
	PushFastPath(L, &kMemberAssignMakerKey, {flat + 2}, metatable, record, MemberAssign);
	RawSetField(L, metatable, "__newindex");
	lua_settop(L, registry - 1);
}

// Pointer constants are boxed once the classes exist, so that they get their class metatables.
void InstallConstants(lua_State *L, int table, std::span<const ConstantRecord> constants, bool pointers) {
	table = AbsIndex(L, table);
	for (const ConstantRecord &constant : constants) {
		if ((constant.kind == ConstantPointer) != pointers)
			continue;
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
		default: continue;
		}
		RawSetField(L, table, constant.name);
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
// ".set". The statics of a class give their record.
void InstallStaticMembers(lua_State *L, int table, int metatable, const NamespaceRecord &ns,
                          const ClassRecord *record = nullptr, bool constants = true) {
	table = AbsIndex(L, table);
	metatable = AbsIndex(L, metatable);
	if (constants)
		InstallConstants(L, table, ns.constants, false);
	int class_metatable = 0;
	if (record) {
		PushClassMetatable(L, record);
		class_metatable = lua_gettop(L);
	}
	for (const MethodEntry &function : ns.functions) {
		PushStaticFunction(L, function.function, class_metatable, record);
		RawSetField(L, table, function.name);
	}
	RawGetField(L, metatable, ".get");
	RawGetField(L, metatable, ".set");
	for (const AttributeEntry &variable : ns.variables) {
		PushStaticFunction(L, variable.getter, class_metatable, record);
		RawSetField(L, -3, variable.name);
		if (variable.setter) {
			PushStaticFunction(L, variable.setter, class_metatable, record);
			RawSetField(L, -2, variable.name);
		}
	}
	lua_pop(L, record ? 3 : 2);
}

void AddClassStaticDetails(lua_State *L, int table, int metatable, const ClassRecord *record, int depth,
                           bool constants = true) {
	if (depth > kMaxBaseDepth)
		return;
	for (const auto &slot : record->bases)
		if (const ClassRecord *base = slot.load(std::memory_order_acquire))
			AddClassStaticDetails(L, table, metatable, base, depth + 1, constants && record->copies_base_constants);
	InstallStaticMembers(L, table, metatable, record->statics, record, constants);
	if (constants)
		InstallConstants(L, table, record->statics.constants, true);
}

void RegisterClassStatic(lua_State *L, const ClassRecord *record) {
	RegisterNamespace(L, record->statics, true, record->name);
	int table = lua_gettop(L);
	lua_getmetatable(L, table);
	int metatable = lua_gettop(L);
	if (record->constructor) {
		lua_pushlightuserdata(L, const_cast<char *>(&kConstructorCallMakerKey));
		lua_rawget(L, LUA_REGISTRYINDEX);
		PushClassMetatable(L, record);
		PushClassFunction(L, record->constructor, lua_gettop(L), record);
		lua_remove(L, -2);
		lua_call(L, 1, 1);
		RawSetField(L, metatable, "__call");
	}
	AddClassStaticDetails(L, table, metatable, record, 0);
	lua_settop(L, table - 1);
}

// A class's own static functions, static values and numeric constants are also members of the
// enclosing namespace, named "<Class>_<name>".
void ExportStatics(lua_State *L, int ns, const ClassRecord *record) {
	PushClassMetatable(L, record);
	int class_metatable = lua_gettop(L);
	for (const ConstantRecord &constant : record->statics.constants) {
		if (constant.kind != ConstantInteger && constant.kind != ConstantNumber)
			continue;
		lua_pushfstring(L, "%s_%s", record->name, constant.name);
		lua_pushnumber(L,
		               constant.kind == ConstantInteger ? static_cast<lua_Number>(constant.integer) : constant.number);
		lua_rawset(L, ns);
	}
	for (const MethodEntry &function : record->statics.functions) {
		lua_pushfstring(L, "%s_%s", record->name, function.name);
		PushClassFunction(L, function.function, class_metatable, record);
		lua_rawset(L, ns);
	}
	if (record->statics.variables.empty()) {
		lua_settop(L, ns);
		return;
	}
	lua_getmetatable(L, ns);
	RawGetField(L, -1, ".get");
	RawGetField(L, -2, ".set");
	for (const AttributeEntry &variable : record->statics.variables) {
		lua_pushfstring(L, "%s_%s", record->name, variable.name);
		PushClassFunction(L, variable.getter, class_metatable, record);
		lua_rawset(L, -4);
		if (variable.setter) {
			lua_pushfstring(L, "%s_%s", record->name, variable.name);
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
		RawGetField(L, ns, record->name);
		lua_getmetatable(L, -1);
		int static_metatable = lua_gettop(L);
		PushClassMetatable(L, record);
		int instance_metatable = lua_gettop(L);
		lua_pushvalue(L, instance_metatable);
		RawSetField(L, static_metatable, ".instance");
		lua_pushvalue(L, static_metatable);
		RawSetField(L, instance_metatable, ".static");
		lua_settop(L, ns);
		ExportStatics(L, ns, record);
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

} // namespace

void RegisterNamespace(lua_State *L, const NamespaceRecord &ns, bool store, const char *name) {
	if (!name)
		name = ns.name;
	int below = lua_gettop(L);
	lua_newtable(L);
	int table = lua_gettop(L);
	lua_newtable(L);
	int metatable = lua_gettop(L);
	lua_newtable(L);
	RawSetField(L, metatable, ".get");
	lua_newtable(L);
	RawSetField(L, metatable, ".set");
	lua_newtable(L);
	RawSetField(L, metatable, ".fn");
	lua_pushvalue(L, metatable);
	lua_pushcclosure(L, NamespaceLookup, 1);
	RawSetField(L, metatable, "__index");
	lua_pushvalue(L, metatable);
	lua_pushcclosure(L, NamespaceAssign, 1);
	RawSetField(L, metatable, "__newindex");
	lua_setmetatable(L, table);

	InstallNamespaceMembers(L, ns, 0);
	if (store && below > 0 && lua_istable(L, below) && name) {
		lua_pushvalue(L, table);
		RawSetField(L, below, name);
	}
}

bool IsRuntimeMetamethod(lua_CFunction function) {
	return function == MemberLookup || function == MemberAssign || function == MethodLookup ||
	       function == NamespaceLookup || function == NamespaceAssign || function == MetamethodProxy;
}

int TypeNameOf(lua_State *L) {
	lua_pushstring(L, ArgumentTypeName(L, 1));
	return 1;
}

int EqualObjects(lua_State *L) {
	UserdataBox *a = ToBox(L, 1);
	UserdataBox *b = ToBox(L, 2);
	if (!a || !b)
		return 0;
	lua_pushboolean(L, a->pointer == b->pointer);
	return 1;
}

int OpenModule(lua_State *L, ModuleDefinition &module) {
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	int globals = lua_gettop(L);
	{
		std::lock_guard guard(ModuleLock());
		bool first = module.types.next.load(std::memory_order_acquire) == nullptr;
		if (first) {
			std::vector<ClassRecord *> classes;
			CollectClasses(module.root, classes, 0);
			std::vector<TypeInfo *> class_types;
			for (ClassRecord *record : classes) {
				ClassRecord *expected = nullptr;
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
	GetClassRegistry(L);
	lua_pop(L, 1);
	EnsureMarkerMetatable(L);
	EnsureFastPaths(L);

	RawSetFunction(L, globals, "swig_type", TypeNameOf);
	RawSetFunction(L, globals, "swig_equals", EqualObjects);
	RegisterNamespace(L, module.root, true);
	return 1;
}

} // namespace vx::binding
