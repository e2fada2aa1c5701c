// The flat member tables behind a class's "__index" and "__newindex", made on the class's first
// lookup, hold what the search over the bases' live tables finds, whether the module opened into a
// fresh state or into one that already had a class registry.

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

// Classes whose flat tables reach no getter or no setter: P has methods only; Q reads through
// "__getitem" without attributes; S answers unknown assignments without setters; T reads G's
// attribute past S, but its writes stop at S before G's setter.
struct P {
	virtual ~P() = default;
};
struct Q : P {};
struct S {
	virtual ~S() = default;
};
struct G {
	virtual ~G() = default;
};
struct T : S, G {};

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
template <> struct vx::binding::Bound<flat_tables::P> : BoundType<flat_tables::P, "_p_flat__P", "flat::P *"> {};
template <>
struct vx::binding::Bound<flat_tables::Q> : BoundType<flat_tables::Q, "_p_flat__Q", "flat::Q *", flat_tables::P> {};
template <> struct vx::binding::Bound<flat_tables::S> : BoundType<flat_tables::S, "_p_flat__S", "flat::S *"> {};
template <> struct vx::binding::Bound<flat_tables::G> : BoundType<flat_tables::G, "_p_flat__G", "flat::G *"> {};
template <>
struct vx::binding::Bound<flat_tables::T>
    : BoundType<flat_tables::T, "_p_flat__T", "flat::T *", flat_tables::S, flat_tables::G> {};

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

const vb::MethodEntry p_methods[] = {{"Go", Member<31>}};
const vb::MethodEntry q_methods[] = {{"Look", Member<32>}};
const vb::MethodEntry q_operators[] = {{"__getitem", Member<33>}};
const vb::MethodEntry s_methods[] = {{"Put", Member<34>}};
const vb::MethodEntry s_operators[] = {{"__setitem", Member<35>}};
const vb::AttributeEntry g_attributes[] = {{"g", Member<36>, Member<37>}};

vb::ClassRecord p_class{
    .name = "P", .qualified_name = "flat::P", .type = vb::TypeOf<P>(), .methods = p_methods, .statics = {.name = "P"}};
vb::ClassRecord q_class{.name = "Q",
                        .qualified_name = "flat::Q",
                        .type = vb::TypeOf<Q>(),
                        .methods = q_methods,
                        .statics = {.name = "Q"},
                        .metamethods = q_operators,
                        .base_names = vx::binding::Bound<Q>::base_names};
vb::ClassRecord s_class{.name = "S",
                        .qualified_name = "flat::S",
                        .type = vb::TypeOf<S>(),
                        .methods = s_methods,
                        .statics = {.name = "S"},
                        .metamethods = s_operators};
vb::ClassRecord g_class{.name = "G",
                        .qualified_name = "flat::G",
                        .type = vb::TypeOf<G>(),
                        .attributes = g_attributes,
                        .statics = {.name = "G"}};
vb::ClassRecord t_class{.name = "T",
                        .qualified_name = "flat::T",
                        .type = vb::TypeOf<T>(),
                        .statics = {.name = "T"},
                        .base_names = vx::binding::Bound<T>::base_names};

vb::ClassRecord *lean_classes[] = {&t_class, &q_class, &p_class, &s_class, &g_class};
vb::TypeInfo *lean_types[] = {vb::TypeOf<P>(), vb::TypeOf<Q>(), vb::TypeOf<S>(), vb::TypeOf<G>(), vb::TypeOf<T>()};
vb::NamespaceRecord lean_root{.name = "lean", .classes = lean_classes};
vb::ModuleTypes lean_module_types{lean_types};
vb::ModuleDefinition lean_module{lean_module_types, lean_root};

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
for _, class in ipairs({...}) do
	local mt = registry[class]
	-- A class's flat tables are made by its first lookup (which may go on to a "__getitem" that
	-- refuses the key).
	pcall(rawget(mt, "__index"), nil, "")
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

std::string FlatTables(bool fresh_registry, vb::ModuleDefinition &opened = module,
                       std::initializer_list<const char *> described = {"flat::A", "flat::B", "flat::C", "flat::D",
                                                                        "flat::E"}) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	if (!fresh_registry) {
		vb::GetClassRegistry(L);
		lua_pop(L, 1);
	}
	EXPECT_EQ(vb::OpenModule(L, opened), 1);
	lua_settop(L, 0);
	std::string text;
	bool failed = luaL_loadbuffer(L, kDescribe, sizeof kDescribe - 1, "=describe");
	if (!failed) {
		for (const char *name : described)
			lua_pushstring(L, name);
		failed = lua_pcall(L, static_cast<int>(described.size()), 1, 0);
	}
	if (failed)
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

// Classes without getters or setters to reach: what their fast paths find is what the search
// finds.
TEST(FlatTables, ClassesReachingNoGetterOrSetterFindWhatTheSearchFinds) {
	const auto lean = [](bool fresh) {
		return FlatTables(fresh, lean_module, {"flat::P", "flat::Q", "flat::S", "flat::G", "flat::T"});
	};
	const std::string from_records = lean(true);
	EXPECT_EQ(from_records, lean(false));
	// Q's reads stop at its own "__getitem", before P's method; T reads G's getter, and its
	// writes stop at S's "__setitem" before G's setter.
	EXPECT_NE(from_records.find("flat::Q\nfn Look=32 own\nfn __disown=nil own\n\n\nadd false\n"), std::string::npos)
	    << from_records;
	EXPECT_NE(from_records.find("flat::T\nfn Put=34 bound\nfn __disown=nil own\nget g=36 bound\n\nadd false"),
	          std::string::npos)
	    << from_records;
}

} // namespace
} // namespace flat_tables
