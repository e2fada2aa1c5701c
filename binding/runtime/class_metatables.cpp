#include "binding/runtime/class_metatables.h"

#include "binding/runtime/class_registry.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/metatable_search.h"
#include "binding/runtime/module_keys.h"
#include "binding/runtime/raw_fields.h"
#include "binding/runtime/userdata_box.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <luajit.h>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::binding {

namespace {

// Lua halves of the hot paths, so that LuaJIT traces them. A class's first lookup gives it flat
// tables of the members it can reach (its own and its bases', in lookup order), so a method or
// attribute of any depth costs one or two table reads; anything else goes to the C search over the
// live tables.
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
// The maker of a class table's "__call": given a constructor, it makes a function that calls it as a
// tail call.
const char kConstructorCallMakerKey = 0;

// A function of the class whose metatable is at `metatable`, as the closure PushClassFunction makes.
void RawSetClassFunction(lua_State *L, int table, const char *name, lua_CFunction function, int metatable,
                         const ClassRecord *record) {
	table = AbsIndex(L, table);
	metatable = AbsIndex(L, metatable);
	lua_pushstring(L, name);
	PushClassFunction(L, function, metatable, record);
	lua_rawset(L, table);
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

} // namespace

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

namespace {

// The classes ForEachClass visits from a class, in its order, gathered once: a class's
// registration walks them several times.
class SearchOrder {
public:
	explicit SearchOrder(const ClassRecord *record) {
		ForEachClass(record, 0, [&](const ClassRecord *cls) {
			if (count < kInline)
				first[count] = cls;
			else
				more.push_back(cls);
			++count;
			return false;
		});
	}
	SearchOrder(const SearchOrder &) = delete;
	SearchOrder &operator=(const SearchOrder &) = delete;

	// As ForEachClass: stops at the first class for which visit answers true, and answers that.
	template <class Visit> bool ForEach(Visit visit) const {
		for (std::size_t i = 0; i < count; ++i)
			if (visit(i < kInline ? first[i] : more[i - kInline]))
				return true;
		return false;
	}

private:
	static constexpr std::size_t kInline = 32;
	const ClassRecord *first[kInline];
	std::vector<const ClassRecord *> more;
	std::size_t count = 0;
};

bool IsGetItem(const MethodEntry &method) { return std::strcmp(method.name, "__getitem") == 0; }

// Whether the class or a base answers unknown names itself ("__getitem").
bool HandlesUnknownNames(const SearchOrder &order) {
	return order.ForEach([](const ClassRecord *cls) {
		for (const MethodEntry &method : cls->metamethods)
			if (IsGetItem(method))
				return true;
		return false;
	});
}

} // namespace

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

namespace {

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

} // namespace

// Calls the operator named by upvalue 1 of the nearest class after the proxy's own in the search
// order that holds it as a function other than a proxy.
int MetamethodProxy(lua_State *L) {
	const int count = lua_gettop(L);
	const auto *record = static_cast<const ClassRecord *>(lua_touserdata(L, lua_upvalueindex(2)));
	bool own = true;
	const bool found = ForEachClass(record, 0, [&](const ClassRecord *cls) {
		if (std::exchange(own, false))
			return false;
		PushClassMetatable(L, cls);
		if (lua_istable(L, -1)) {
			lua_pushvalue(L, lua_upvalueindex(1));
			lua_rawget(L, -2);
			if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != MetamethodProxy) {
				lua_remove(L, -2);
				return true;
			}
		}
		lua_settop(L, count);
		return false;
	});
	if (!found) {
		PushErrorString(L, "The metamethod proxy is set, but it failed to find actual metamethod. Memory corruption "
		                   "is most likely explanation.");
		RaiseTop(L);
	}
	lua_insert(L, 1);
	lua_call(L, count, LUA_MULTRET);
	return lua_gettop(L);
}

namespace {

constexpr int kInheritableCount = static_cast<int>(std::size(kInheritableMetamethods));

constexpr int ConstantInheritableIndex(std::string_view name) {
	for (int i = 0; i < kInheritableCount; ++i)
		if (name == kInheritableMetamethods[i])
			return i;
	return -1;
}
constexpr int kToStringIndex = ConstantInheritableIndex("__tostring");
constexpr int kEqIndex = ConstantInheritableIndex("__eq");
static_assert(kToStringIndex >= 0 && kEqIndex >= 0);

int InheritableIndex(const char *name) {
	for (int i = 0; i < kInheritableCount; ++i)
		if (std::strcmp(kInheritableMetamethods[i], name) == 0)
			return i;
	return -1;
}

// What the opening of a module into a fresh class registry knows of each class it made: the
// inheritable operators (bit i for kInheritableMetamethods[i]) its instance metatable holds, when
// known.
struct FreshOpening {
	// Sixteen bytes: the table of classes stays within two pages.
	struct Class {
		const ClassRecord *record = nullptr;
		uint32_t operators = 0;
		bool operators_known = false;
	};
	static_assert(sizeof(Class) <= 16);

	lua_State *L = nullptr;

	// The entry of a class, or null when the opening did not make it.
	const Class *Find(const ClassRecord *record) const {
		const std::size_t mask = classes.size() - 1;
		for (std::size_t i = SlotOf(record, mask);; i = (i + 1) & mask) {
			if (classes[i].record == record)
				return &classes[i];
			if (!classes[i].record)
				return nullptr;
		}
	}
	// The entry of a class made now.
	Class &Add(const ClassRecord *record) {
		if ((used + 1) * 2 > classes.size()) {
			std::vector<Class> old(classes.size() * 2);
			old.swap(classes);
			used = 0;
			for (const Class &entry : old)
				if (entry.record)
					Add(entry.record) = entry;
		}
		const std::size_t mask = classes.size() - 1;
		std::size_t i = SlotOf(record, mask);
		while (classes[i].record && classes[i].record != record)
			i = (i + 1) & mask;
		if (!classes[i].record) {
			classes[i].record = record;
			++used;
		}
		return classes[i];
	}

private:
	static std::size_t SlotOf(const ClassRecord *record, std::size_t mask) {
		return (reinterpret_cast<std::uintptr_t>(record) * 0x9E3779B97F4A7C15ull >> 40) & mask;
	}

	// Open addressing by the record's address, never more than half full.
	std::vector<Class> classes = std::vector<Class>(512);
	std::size_t used = 0;
};

thread_local FreshOpening *fresh_opening = nullptr;

FreshOpening *FreshOpeningOf(lua_State *L) {
	FreshOpening *opening = fresh_opening;
	return opening && opening->L == L ? opening : nullptr;
}

uint32_t OwnOperators(const ClassRecord *record) {
	uint32_t own = 0;
	for (const MethodEntry &method : record->metamethods) {
		const int index = InheritableIndex(method.name);
		if (index >= 0)
			own |= uint32_t{1} << index;
	}
	return own;
}

// The inheritable operators the class's direct bases hold, when the opening made and remembers
// every base.
bool RememberedBaseOperators(const FreshOpening &opening, const ClassRecord *record, uint32_t &operators) {
	operators = 0;
	for (const auto &slot : record->bases) {
		const ClassRecord *base = slot.load(std::memory_order_acquire);
		if (!base)
			continue;
		const FreshOpening::Class *found = opening.Find(base);
		if (!found || !found->operators_known)
			return false;
		operators |= found->operators;
	}
	return true;
}

// Whether a direct base's metatable holds the operator named on top of the stack.
bool BaseHolds(lua_State *L, const ClassRecord *record) {
	for (const auto &slot : record->bases) {
		const ClassRecord *base = slot.load(std::memory_order_acquire);
		if (!base)
			continue;
		PushClassMetatable(L, base);
		bool holds = false;
		if (lua_istable(L, -1)) {
			lua_pushvalue(L, -2);
			lua_rawget(L, -2);
			holds = !lua_isnil(L, -1);
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		if (holds)
			return true;
	}
	return false;
}

// Gives the class a proxy for each inheritable operator that a direct base's metatable holds and
// its own lacks, in the order the registry's table of inheritable names lists them. What the bases
// hold of the operators the engine knows comes from `from_bases` when given (what the opening
// remembers), from the tables otherwise. Answers whether `added` (the operators given a proxy)
// tells every operator the metatable gained.
bool AddBaseMetamethods(lua_State *L, const ClassRecord *record, int metatable, const uint32_t *from_bases,
                        uint32_t own, uint32_t &added) {
	GetClassRegistry(L);
	RawGetField(L, -1, ".library");
	RawGetField(L, -1, "inheritable_metamethods");
	const int names = lua_gettop(L);
	bool known = lua_istable(L, names);
	if (known) {
		lua_pushnil(L);
		while (lua_next(L, names)) {
			const bool inheritable = lua_type(L, -2) == LUA_TSTRING && lua_toboolean(L, -1);
			lua_pop(L, 1);
			if (!inheritable)
				continue;
			const int index = from_bases ? InheritableIndex(lua_tostring(L, -1)) : -1;
			const uint32_t bit = index >= 0 ? uint32_t{1} << index : 0;
			bool wanted;
			if (bit) {
				wanted = !(own & bit) && (*from_bases & bit);
			} else {
				known = false;
				lua_pushvalue(L, -1);
				lua_rawget(L, metatable);
				const bool lacks = lua_isnil(L, -1);
				lua_pop(L, 1);
				wanted = lacks && BaseHolds(L, record);
			}
			if (!wanted)
				continue;
			lua_pushvalue(L, -1); // key
			lua_pushvalue(L, -1); // upvalue 1: the name
			lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
			lua_pushcclosure(L, MetamethodProxy, 2);
			lua_rawset(L, metatable);
			added |= bit;
		}
	}
	lua_settop(L, names - 3);
	return known;
}

void AddInheritedMetamethods(lua_State *L, const ClassRecord *record, int metatable) {
	metatable = AbsIndex(L, metatable);
	bool has_bases = false;
	for (const auto &slot : record->bases)
		has_bases = has_bases || slot.load(std::memory_order_acquire) != nullptr;
	FreshOpening *opening = FreshOpeningOf(L);
	const uint32_t own = opening ? OwnOperators(record) : 0;
	uint32_t added = 0, from_bases = 0;
	bool known = opening != nullptr;
	if (has_bases) {
		const bool remembered = opening && RememberedBaseOperators(*opening, record, from_bases);
		known = AddBaseMetamethods(L, record, metatable, remembered ? &from_bases : nullptr, own, added) && remembered;
	}
	// What the metatable holds is known from the sets where they are known, read otherwise.
	const uint32_t to_string = uint32_t{1} << kToStringIndex, equals = uint32_t{1} << kEqIndex;
	auto lacks = [&](ModuleKey key, uint32_t bit) {
		if (known)
			return ((own | added) & bit) == 0;
		RawGetKey(L, metatable, key);
		const bool missing = lua_isnil(L, -1);
		lua_pop(L, 1);
		return missing;
	};
	if (lacks(KeyToString, to_string)) {
		lua_pushcfunction(L, DefaultToString);
		RawSetKey(L, metatable, KeyToString);
	}
	if (lacks(KeyEq, equals)) {
		lua_pushcfunction(L, DefaultEquals);
		RawSetKey(L, metatable, KeyEq);
	}
	if (known) {
		const uint32_t defaults = to_string | equals;
		FreshOpening::Class &made = opening->Add(record);
		made.operators = own | added | defaults;
		made.operators_known = true;
	}
}

void SetBoxMarker(lua_State *L, int metatable) { MarkBoxMetatable(L, AbsIndex(L, metatable)); }

} // namespace

FreshClassRegistryScope::FreshClassRegistryScope(lua_State *L, bool fresh) : previous(fresh_opening), active(fresh) {
	if (active) {
		fresh_opening = new FreshOpening();
		fresh_opening->L = L;
	}
}

FreshClassRegistryScope::~FreshClassRegistryScope() {
	if (!active)
		return;
	delete fresh_opening;
	fresh_opening = static_cast<FreshOpening *>(previous);
}

namespace {

// The Lua makers of the fast paths, loaded into the registry when a state first needs one.
enum FastPathMaker : int { MakerMemberLookup, MakerMemberAssign, MakerConstructorCall };

const char *MakerKey(FastPathMaker maker) {
	return maker == MakerMemberLookup   ? &kMemberLookupMakerKey
	       : maker == MakerMemberAssign ? &kMemberAssignMakerKey
	                                    : &kConstructorCallMakerKey;
}

// Loads the Lua halves of the fast paths into the registry.
void LoadFastPaths(lua_State *L) {
	luaL_loadbuffer(L, kFastPathSource, sizeof kFastPathSource - 1, kInternalChunkName);
	lua_call(L, 0, 3);
	// A class's first lookups can make many fast paths in a row: hot enough for the JIT to try the
	// makers, and a closure's creation ends every such trace in an abort, which LuaJIT raises as an
	// error. The closures they make keep the JIT.
	for (int maker = -3; maker <= -1; ++maker)
		luaJIT_setmode(L, maker, LUAJIT_MODE_FUNC | LUAJIT_MODE_OFF);
	for (FastPathMaker maker : {MakerConstructorCall, MakerMemberAssign, MakerMemberLookup}) {
		lua_pushlightuserdata(L, const_cast<char *>(MakerKey(maker)));
		lua_insert(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
}

// Pushes a maker, loading them first when this state has none yet.
void PushFastPathMaker(lua_State *L, FastPathMaker maker) {
	lua_pushlightuserdata(L, const_cast<char *>(MakerKey(maker)));
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_isfunction(L, -1))
		return;
	lua_pop(L, 1);
	LoadFastPaths(L);
	lua_pushlightuserdata(L, const_cast<char *>(MakerKey(maker)));
	lua_rawget(L, LUA_REGISTRYINDEX);
}

int TableSize(std::size_t count) { return count < 0x7fffffff ? static_cast<int>(count) : 0x7fffffff; }

std::size_t SetterCount(const ClassRecord *record) {
	std::size_t count = 0;
	for (const AttributeEntry &attribute : record->attributes)
		count += attribute.setter != nullptr;
	return count;
}

// The fields of an instance metatable besides its operators: ".type", ".bases", ".get", ".set",
// ".fn", ".static", "__gc", "__index", "__newindex", "__tostring", "__eq", and room for an
// operator or two taken from a base.
constexpr std::size_t kMetatableFields = 13;

// Copies the entries of field (".get", ".fn" or ".set") of the metatable at `metatable` that no
// table of `claimed` holds yet into `into`: the first class of the search order wins a name.
void ClaimMembers(lua_State *L, int metatable, ModuleKey field, int into, std::initializer_list<int> claimed,
                  const ClassRecord *from, int own_metatable, const ClassRecord *record) {
	RawGetKey(L, metatable, field);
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

// PushClassFunction with the class record's light userdata copied from the stack slot `record`
// (one copy instead of making the value again for each of the class's closures).
void PushClassClosure(lua_State *L, lua_CFunction function, int metatable, int record) {
	lua_pushvalue(L, metatable);
	lua_pushvalue(L, record);
	lua_pushcclosure(L, function, 2);
}

// Pushes the flat member tables of a class (fn, get, set), empty, each made at the size of every
// member of the chain so that they never grow while filled.
void PushFlatTables(lua_State *L, const SearchOrder &order) {
	std::size_t methods = 0, getters = 0, setters = 0;
	order.ForEach([&](const ClassRecord *cls) {
		methods += cls->methods.size() + 1; // and "__disown"
		getters += cls->attributes.size();
		setters += SetterCount(cls);
		return false;
	});
	lua_createtable(L, 0, TableSize(methods));
	lua_createtable(L, 0, TableSize(getters));
	lua_createtable(L, 0, TableSize(setters));
}

// The class's own members, into its ".get", ".set" and ".fn".
void InstallOwnMembers(lua_State *L, const ClassRecord *record, int metatable, int record_slot, int get, int set,
                       int fn) {
	for (const AttributeEntry &attribute : record->attributes) {
		lua_pushstring(L, attribute.name);
		PushClassClosure(L, attribute.getter, metatable, record_slot);
		if (attribute.setter) {
			lua_pushvalue(L, -2);
			PushClassClosure(L, attribute.setter, metatable, record_slot);
			lua_rawset(L, set);
		}
		lua_rawset(L, get);
	}
	PushKey(L, KeyDisown);
	lua_pushcfunction(L, DisownObject);
	lua_rawset(L, fn);
	for (const MethodEntry &method : record->methods) {
		lua_pushstring(L, method.name);
		PushClassClosure(L, method.function, metatable, record_slot);
		lua_rawset(L, fn);
	}
}

// Fills the flat member tables of a class (at flat, flat + 1, flat + 2, empty) with every method,
// getter and setter reachable from it, in the order of the full search, up to a class that handles
// unknown names itself (__getitem, __setitem): the class's own closures, and its bases' bound again
// for the class.
void ClaimReachableMembers(lua_State *L, const ClassRecord *record, int own_metatable, int flat) {
	const int fn = flat, get = flat + 1, set = flat + 2;
	bool reading = true, writing = true;
	ForEachClass(record, 0, [&](const ClassRecord *cls) {
		PushClassMetatable(L, cls);
		int metatable = lua_gettop(L);
		if (lua_istable(L, metatable)) {
			if (reading) {
				ClaimMembers(L, metatable, KeyGet, get, {get, fn}, cls, own_metatable, record);
				ClaimMembers(L, metatable, KeyFn, fn, {get, fn}, cls, own_metatable, record);
				RawGetKey(L, metatable, KeyGetItem);
				reading = lua_isnil(L, -1);
				lua_pop(L, 1);
			}
			if (writing) {
				ClaimMembers(L, metatable, KeySet, set, {set}, cls, own_metatable, record);
				RawGetKey(L, metatable, KeySetItem);
				writing = lua_isnil(L, -1);
				lua_pop(L, 1);
			}
		}
		lua_settop(L, metatable - 1);
		return !reading && !writing;
	});
}

// Pushes a Lua fast path made by its maker from the given flat tables, with the C search (a
// closure over the metatable and the class record) behind it.
void PushFastPath(lua_State *L, FastPathMaker maker, std::initializer_list<int> tables, int metatable,
                  const ClassRecord *record, lua_CFunction slow) {
	PushFastPathMaker(L, maker);
	for (int table : tables)
		lua_pushvalue(L, table);
	lua_pushvalue(L, metatable);
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	lua_pushcclosure(L, slow, 2);
	lua_call(L, static_cast<int>(tables.size()) + 1, 1);
}

// Whether the metatable's field is still the first-use function given.
bool StillFirst(lua_State *L, int metatable, ModuleKey key, lua_CFunction first) {
	RawGetKey(L, metatable, key);
	const bool still = lua_tocfunction(L, -1) == first;
	lua_pop(L, 1);
	return still;
}

// The class's fast paths, over flat tables made from its and its bases' tables as they are now,
// in place of the first-use "__index" and "__newindex" still in its metatable (at `metatable`):
// a class whose objects are never looked into costs nothing beyond its tables. Leaves the stack as
// it was.
void MakeFastPaths(lua_State *L, int metatable, const ClassRecord *record) {
	const bool index = StillFirst(L, metatable, KeyIndex, FirstMemberLookup);
	const bool newindex = StillFirst(L, metatable, KeyNewIndex, FirstMemberAssign);
	// The flat tables, the search's own pushes and a fast path's making.
	constexpr int kRoom = 24;
	if ((!index && !newindex) || !lua_checkstack(L, kRoom))
		return;
	const int top = lua_gettop(L);
	const SearchOrder order(record);
	PushFlatTables(L, order);
	const int flat = top + 1;
	ClaimReachableMembers(L, record, metatable, flat);
	if (index) {
		lua_pushnil(L);
		const bool has_getters = lua_next(L, flat + 1) != 0;
		lua_settop(L, flat + 2);
		if (!has_getters && !HandlesUnknownNames(order)) {
			// A class whose objects have no attributes finds its methods in one plain table read,
			// as a hand-written class does; names the table lacks go on to the class tables.
			lua_createtable(L, 0, 1);
			lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
			lua_pushcclosure(L, MethodLookup, 1);
			RawSetKey(L, -2, KeyIndex);
			lua_setmetatable(L, flat);
			lua_pushvalue(L, flat);
		} else {
			PushFastPath(L, MakerMemberLookup, {flat, flat + 1}, metatable, record, MemberLookup);
		}
		RawSetKey(L, metatable, KeyIndex);
	}
	if (newindex) {
		PushFastPath(L, MakerMemberAssign, {flat + 2}, metatable, record, MemberAssign);
		RawSetKey(L, metatable, KeyNewIndex);
	}
	lua_settop(L, top);
}

// What the first-use "__index" and "__newindex" do: the fast paths made, then the search (which
// takes the same upvalues) answers the call with its arguments.
int MakeFastPathsAndSearch(lua_State *L, int arguments, lua_CFunction search) {
	lua_settop(L, arguments);
	lua_pushvalue(L, lua_upvalueindex(1));
	if (lua_istable(L, arguments + 1))
		MakeFastPaths(L, arguments + 1, UpvalueRecord(L));
	lua_settop(L, arguments);
	return search(L);
}

} // namespace

int FirstMemberLookup(lua_State *L) { return MakeFastPathsAndSearch(L, 2, MemberLookup); }

int FirstMemberAssign(lua_State *L) { return MakeFastPathsAndSearch(L, 3, MemberAssign); }

int FirstConstructorCall(lua_State *L) {
	const int count = lua_gettop(L);
	// The class table's "__call" becomes the Lua fast path, a tail call, unless a script has put
	// something else there.
	if (lua_istable(L, lua_upvalueindex(2)) && StillFirst(L, lua_upvalueindex(2), KeyCall, FirstConstructorCall)) {
		PushFastPathMaker(L, MakerConstructorCall);
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_call(L, 1, 1);
		RawSetKey(L, lua_upvalueindex(2), KeyCall);
	}
	// The constructor in the class table's place, called with the remaining arguments.
	lua_pushvalue(L, lua_upvalueindex(1));
	if (count > 0)
		lua_replace(L, 1);
	lua_call(L, count > 0 ? count - 1 : 0, LUA_MULTRET);
	return lua_gettop(L);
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

void RegisterClassInstance(lua_State *L, const ClassRecord *record, int depth) {
	if (depth > kMaxBaseDepth)
		return;
	CheckKeptKeys(L);
	GetClassRegistry(L);
	int registry = lua_gettop(L);
	// The class's name, interned once: the registry's key and the metatable's ".type".
	lua_pushstring(L, record->qualified_name);
	const int name = registry + 1;
	lua_pushvalue(L, name);
	lua_rawget(L, registry);
	bool present = !lua_isnil(L, -1);
	lua_pop(L, 1);
	if (present) {
		lua_pop(L, 2);
		return;
	}
	for (const auto &slot : record->bases)
		if (const ClassRecord *base = slot.load(std::memory_order_acquire))
			RegisterClassInstance(L, base, depth + 1);

	// Every table is made at its full size: growing them a step at a time was most of the work.
	int bases = 0;
	for (const auto &slot : record->bases)
		bases += slot.load(std::memory_order_acquire) != nullptr;
	lua_createtable(L, 0, TableSize(kMetatableFields + record->metamethods.size()));
	int metatable = lua_gettop(L);
	SetBoxMarker(L, metatable);
	PushKey(L, KeyType);
	lua_pushvalue(L, name);
	lua_rawset(L, metatable);
	PushKey(L, KeyBases);
	lua_createtable(L, bases, 0);
	lua_rawset(L, metatable);
	lua_createtable(L, 0, TableSize(record->attributes.size()));
	int get = lua_gettop(L);
	lua_createtable(L, 0, TableSize(SetterCount(record)));
	int set = lua_gettop(L);
	lua_createtable(L, 0, TableSize(record->methods.size() + 1));
	int fn = lua_gettop(L);
	// The record's light userdata, upvalue 2 of the class's closures, until the members are in.
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	const int record_slot = fn + 1;
	PushKey(L, KeyGet);
	lua_pushvalue(L, get);
	lua_rawset(L, metatable);
	PushKey(L, KeySet);
	lua_pushvalue(L, set);
	lua_rawset(L, metatable);
	PushKey(L, KeyFn);
	lua_pushvalue(L, fn);
	lua_rawset(L, metatable);
	PushKey(L, KeyGc);
	PushClassClosure(L, CollectObject, metatable, record_slot);
	lua_rawset(L, metatable);

	lua_pushvalue(L, name);
	lua_pushvalue(L, metatable);
	lua_rawset(L, registry);
	lua_pushvalue(L, record_slot);
	lua_pushvalue(L, metatable);
	lua_rawset(L, LUA_REGISTRYINDEX);

	// Details: bases, attributes, methods, metamethods, inherited metamethods.
	RawGetKey(L, metatable, KeyBases);
	int position = 1;
	for (const auto &slot : record->bases) {
		if (const ClassRecord *base = slot.load(std::memory_order_acquire)) {
			PushClassMetatable(L, base);
			lua_rawseti(L, -2, position++);
		}
	}
	lua_pop(L, 1);
	InstallOwnMembers(L, record, metatable, record_slot, get, set, fn);
	for (const MethodEntry &method : record->metamethods)
		RawSetClassFunction(L, metatable, method.name, method.function, metatable, record);
	AddInheritedMetamethods(L, record, metatable);
	// The search over the class tables, until the class's first lookup puts its fast paths there.
	PushClassClosure(L, FirstMemberLookup, metatable, record_slot);
	RawSetKey(L, metatable, KeyIndex);
	PushClassClosure(L, FirstMemberAssign, metatable, record_slot);
	RawSetKey(L, metatable, KeyNewIndex);
	lua_settop(L, registry - 1);
}

} // namespace vx::binding
