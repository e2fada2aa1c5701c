// The flat member tables behind a class's "__index" and "__newindex", made from the class records
// when a module opens into a fresh state, hold what the search over the bases' live tables puts
// there when the module opens into a state that already had a class registry.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/class_registry.h"
#include "binding/runtime/module.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace flat_tables {

// A diamond: B and C both derive from A, D from both, E from D.
struct A {
	virtual ~A() = default;
};
struct B : virtual A {};
struct C : virtual A {};
struct D : B, C {};
struct E : D {};

} // namespace flat_tables

template <> struct vx::binding::Bound<flat_tables::A> : BoundType<flat_tables::A, "_p_flat__A", "flat::A *"> {};
template <>
struct vx::binding::Bound<flat_tables::B> : BoundType<flat_tables::B, "_p_flat__B", "flat::B *", flat_tables::A> {};
template <>
struct vx::binding::Bound<flat_tables::C> : BoundType<flat_tables::C, "_p_flat__C", "flat::C *", flat_tables::A> {};
template <>
struct vx::binding::Bound<flat_tables::D>
    : BoundType<flat_tables::D, "_p_flat__D", "flat::D *", flat_tables::B, flat_tables::C> {};
template <>
struct vx::binding::Bound<flat_tables::E> : BoundType<flat_tables::E, "_p_flat__E", "flat::E *", flat_tables::D> {};

namespace flat_tables {
namespace {

namespace vb = vx::binding;

// Each member answers its own number, so that a table's value shows which member it binds.
template <int N> int Member(lua_State *L) {
	lua_pushinteger(L, N);
	return 1;
}

// Names given twice in one list, a method named as a getter of the same class or of a base, a
// base answering unknown names (reads stop there) and one answering unknown assignments (writes
// stop there), a class of its own "__disown", and a class without members of its own.
const vb::AttributeEntry a_attributes[] = {
    {"x", Member<1>, Member<2>}, {"y", Member<3>, nullptr}, {"x", Member<4>, Member<5>}};
const vb::MethodEntry a_methods[] = {{"Run", Member<6>}, {"x", Member<7>}, {"Run", Member<8>}, {"Only", Member<9>}};
const vb::MethodEntry b_methods[] = {{"Run", Member<10>}, {"y", Member<11>}};
const vb::AttributeEntry b_attributes[] = {{"b", Member<12>, Member<13>}};
const vb::MethodEntry b_operators[] = {{"__getitem", Member<14>}, {"__add", Member<24>}};
const vb::AttributeEntry c_attributes[] = {{"c", Member<15>, Member<16>}, {"Only", Member<17>, Member<18>}};
const vb::MethodEntry c_operators[] = {{"__setitem", Member<19>}};
const vb::MethodEntry c_methods[] = {{"__disown", Member<20>}, {"Look", Member<25>}};
const vb::MethodEntry d_methods[] = {{"Stop", Member<21>}, {"b", Member<23>}};
const vb::AttributeEntry d_attributes[] = {{"Run", Member<22>, nullptr}};

vb::ClassRecord a_class{.name = "A",
                        .qualified_name = "flat::A",
                        .type = vb::TypeOf<A>(),
                        .methods = a_methods,
                        .attributes = a_attributes,
                        .statics = {.name = "A"}};
vb::ClassRecord b_class{.name = "B",
                        .qualified_name = "flat::B",
                        .type = vb::TypeOf<B>(),
                        .methods = b_methods,
                        .attributes = b_attributes,
                        .statics = {.name = "B"},
                        .metamethods = b_operators,
                        .base_names = vx::binding::Bound<B>::base_names};
vb::ClassRecord c_class{.name = "C",
                        .qualified_name = "flat::C",
                        .type = vb::TypeOf<C>(),
                        .methods = c_methods,
                        .attributes = c_attributes,
                        .statics = {.name = "C"},
                        .metamethods = c_operators,
                        .base_names = vx::binding::Bound<C>::base_names};
vb::ClassRecord d_class{.name = "D",
                        .qualified_name = "flat::D",
                        .type = vb::TypeOf<D>(),
                        .methods = d_methods,
                        .attributes = d_attributes,
                        .statics = {.name = "D"},
                        .base_names = vx::binding::Bound<D>::base_names};
vb::ClassRecord e_class{.name = "E",
                        .qualified_name = "flat::E",
                        .type = vb::TypeOf<E>(),
                        .statics = {.name = "E"},
                        .base_names = vx::binding::Bound<E>::base_names};

// Derived classes first, so that opening makes the bases on the way.
vb::ClassRecord *classes[] = {&e_class, &d_class, &c_class, &b_class, &a_class};
vb::TypeInfo *types[] = {vb::TypeOf<A>(), vb::TypeOf<B>(), vb::TypeOf<C>(), vb::TypeOf<D>(), vb::TypeOf<E>()};
vb::NamespaceRecord root{.name = "flat", .classes = classes};
vb::ModuleTypes module_types{types};
vb::ModuleDefinition module{module_types, root};

// Every class's flat tables as text: each name with the member it binds and whether it is the
// class's own closure, a closure bound again for the class, or something else.
const char kDescribe[] = R"(
local registry = debug.getregistry().SWIG
-- Upvalues by position: a bound closure's metatable and record (1, 2), the fast paths' flat
-- tables (fn and get of "__index", set of "__newindex").
local function upvalue(f, n) return select(2, debug.getupvalue(f, n)) end
local function describe(mt, kind, flat, own)
	local names = {}
	for name in pairs(flat) do names[#names + 1] = name end
	table.sort(names)
	local out = {}
	for _, name in ipairs(names) do
		local value = flat[name]
		local how
		if own and rawequal(rawget(own, name), value) then
			how = "own"
		elseif rawequal(upvalue(value, 1), mt) and upvalue(value, 2) == upvalue(rawget(mt, "__gc"), 2) then
			how = "bound"
		else
			how = "other"
		end
		local ok, result = pcall(value)
		out[#out + 1] = kind .. " " .. name .. "=" .. (ok and tostring(result) or "error") .. " " .. how
	end
	return table.concat(out, "\n")
end
local out = {}
for _, class in ipairs({"flat::A", "flat::B", "flat::C", "flat::D", "flat::E"}) do
	local mt = registry[class]
	local index, newindex = rawget(mt, "__index"), rawget(mt, "__newindex")
	local fn, get
	if type(index) == "table" then fn, get = index, {} else fn, get = upvalue(index, 1), upvalue(index, 2) end
	out[#out + 1] = class
	out[#out + 1] = describe(mt, "fn", fn, rawget(mt, ".fn"))
	out[#out + 1] = describe(mt, "get", get, rawget(mt, ".get"))
	out[#out + 1] = describe(mt, "set", upvalue(newindex, 1), rawget(mt, ".set"))
	out[#out + 1] = "add " .. tostring(pcall(rawget(mt, "__add") or error))
end
return table.concat(out, "\n")
)";

std::string FlatTables(bool fresh_registry) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	if (!fresh_registry) {
		vb::GetClassRegistry(L);
		lua_pop(L, 1);
	}
	EXPECT_EQ(vb::OpenModule(L, module), 1);
	lua_settop(L, 0);
	std::string text;
	if (luaL_loadbuffer(L, kDescribe, sizeof kDescribe - 1, "=describe") || lua_pcall(L, 0, 1, 0))
		text = std::string("failed: ") + lua_tostring(L, -1);
	else
		text = lua_tostring(L, -1);
	lua_close(L);
	return text;
}

TEST(FlatTables, MadeFromTheRecordsAsFromTheBasesTables) {
	const std::string from_records = FlatTables(true);
	const std::string from_tables = FlatTables(false);
	EXPECT_EQ(from_records, from_tables);
	// A's method "x" stays out of its flat methods: its getter "x" holds the name.
	EXPECT_NE(from_records.find("flat::A\nfn Only=9 own\nfn Run=8 own\nfn __disown=nil own\nget x=4 own\nget y=3 "
	                            "own\nset x=5 own\nadd false\n"),
	          std::string::npos)
	    << from_records;
	// What the search's rule gives for the deepest class: D's members, then B's up to its
	// "__getitem" for reading, then A's and C's setters up to C's "__setitem"; the later "x" of A.
	EXPECT_NE(from_records.find("flat::E\nfn Stop=21 bound\nfn __disown="), std::string::npos) << from_records;
	EXPECT_NE(from_records.find("fn b=23 bound\nfn y=11 bound\nget Run=22 bound\nset Only=18 bound\nset b=13 "
	                            "bound\nset c=16 bound\nset x=5 bound\nadd true"),
	          std::string::npos)
	    << from_records;
}

} // namespace
} // namespace flat_tables
