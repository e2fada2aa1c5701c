// Opening a bound module: registry fields, class metatables, static tables, inheritance,
// swig_type and swig_equals.

#include "test_module.h"

#include "binding/runtime/userdata_box.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace fixture {
namespace {

using ModuleTest = LuaTest;

TEST_F(ModuleTest, OpenLeavesNamespaceOnTopOfGlobals) {
	// Clears the stack first, so that the two values counted below are OpenModule's own. It
	// answers 1 with two on the stack: as the result count of a C function, that hands a caller
	// only the top one, the namespace at 2, while the globals at 1 stay behind.
	lua_settop(L, 0);
	EXPECT_EQ(vb::OpenModule(L, module), 1);
	ASSERT_EQ(lua_gettop(L), 2);
	EXPECT_TRUE(lua_rawequal(L, 1, LUA_GLOBALSINDEX));
	lua_getglobal(L, "vx");
	EXPECT_TRUE(lua_rawequal(L, -1, 2));
}

TEST_F(ModuleTest, RegistryHoldsTypeTableAndClassRegistry) {
	// Run gives "ok" when the chunk ends normally and the error message otherwise, so a failing
	// assert shows its text in the comparison. "__gc" is compared with false rather than tested
	// for falseness: it has to be listed as not inheritable, and a missing entry, nil, would fail.
	EXPECT_EQ(Run(R"(
		local reg = debug.getregistry()
		assert(type(reg.swig_runtime_data_type_pointer4) == 'userdata')
		local lib = reg.SWIG['.library'].inheritable_metamethods
		for _, name in ipairs{'__add','__sub','__mul','__div','__mod','__pow','__unm','__len','__concat','__eq',
		                      '__lt','__le','__call','__tostring'} do
			assert(lib[name] == true, name)
		end
		assert(lib.__gc == false)
		local mt = getmetatable(vx.Shape(1, 2))
		assert(reg.SWIG.Shape == mt)
		assert(mt['.type'] == 'Shape')
		assert(mt['.static'] == getmetatable(vx.Shape))
		assert(getmetatable(vx.Shape)['.instance'] == mt)
		assert(type(mt['.fn'].__disown) == 'function')
		assert(getmetatable(vx.Square(1))['.bases'][1] == mt)
	)"),
	          "ok");
	lua_getfield(L, LUA_REGISTRYINDEX, vb::kModuleRegistryField);
	// Equal addresses mean that the registry field holds a pointer to the C++ table itself, not a
	// userdata block with a copy.
	EXPECT_EQ(lua_touserdata(L, -1), &module_types);
}

TEST_F(ModuleTest, NamespaceHoldsFunctionsConstantsClassesAndVariables) {
	// In each pair the first text is a Lua expression and the second is its value as text. Unknown
	// names, such as "vx.Nothing", read as nil without an error.
	ExpectValues({
	    {"vx.Answer", "42"},
	    {"vx.Half", "0.5"},
	    {"vx.AnswerText", "forty-two"},
	    {"vx.Letter", "q"},
	    {"swig_type(vx.OriginPointer)", "vx::test::Shape *"},
	    {"vx.OriginPointer == vx.origin", "true"},
	    {"type(vx.Bytes)", "userdata"},
	    {"swig_type(vx.Bytes)", "userdata (unknown type)"},
	    {"vx.scale", "2.5"},
	    {"vx.Shape.Corners", "4"},
	    {"vx.Shape.Kind()", "7"},
	    {"vx.Square.Kind()", "7"}, // a derived static table holds its bases' statics
	    {"vx.Square.Corners", "4"},
	    {"vx.Shape_Corners", "4"},    // a class constant is also a module member
	    {"vx.Square_Corners", "nil"}, // under its own class only
	    {"rawget(vx, 'Shape') ~= nil", "true"},
	    {"vx.Nothing", "nil"},
	});
}

TEST_F(ModuleTest, VariablesAreReadOnlyUnlessGivenASetter) {
	EXPECT_EQ(Run("vx.origin = vx.Shape()"), "test:1: This variable is immutable");
	EXPECT_EQ(Run("vx.scale = 4"), "ok");
	// The assignment went through to the C++ variable, which outlives the Lua state. It is put
	// back to 2.5 because another test reads "vx.scale" and expects that value.
	EXPECT_EQ(scale, 4.0f);
	scale = 2.5f;
	EXPECT_EQ(Run("vx.scale = 'big'"), "test:1: Error in vx::test::scale (arg 1), expected 'float' got 'string'");
	// Names the module does not define become raw fields.
	EXPECT_EQ(Run("vx.custom = 5; assert(rawget(vx, 'custom') == 5)"), "ok");
	// A module variable of a class is the engine's own object, not a copy.
	EXPECT_EQ(Run("vx.origin:Move(1, 2)"), "ok");
	EXPECT_EQ(origin.x, 1.0f);
	// Undoes the script's Move on the shared C++ object, so that tests using it later don't find
	// it at (1, 2).
	origin = Shape(0, 0);
}

TEST_F(ModuleTest, ConstructorsThroughTheClassTable) {
	EXPECT_EQ(Eval("vx.Shape(1, 2).y"), "2");
	EXPECT_EQ(Eval("vx.Shape().x"), "0");
	EXPECT_EQ(Eval("swig_type(vx.Square(3))"), "vx::test::Square *");
	// Called through the class table, constructor errors still carry the script's position.
	EXPECT_EQ(Run("local s = vx.Square('x')"),
	          "test:1: Error in vx::test::Square::Square (arg 1), expected 'float' got 'string'");
}

TEST_F(ModuleTest, DerivedObjectsReachBaseMembersAndOperators) {
	// The square starts at (0, 0) and Move takes it to (1, 2). With x set to 5, Sum(0, 0) gives 5
	// + 2 = 7. Adding a second square still at (0, 0) gives (5, 2), and the result is a Shape, not
	// a Square, because the base's operator makes it. The last assert shows that the derived
	// metatable has an "__add" of its own rather than the base's function.
	EXPECT_EQ(Run(R"(
		local s = vx.Square(3)
		assert(s:Area() == 9)
		s:Move(1, 2)                       -- a base method
		assert(s.x == 1 and s.y == 2)      -- base attributes
		s.x = 5
		assert(s:Sum(0, 0) == 7)
		local t = s + vx.Square(2)         -- "__add" defined only in the base
		assert(swig_type(t) == 'vx::test::Shape *' and t.x == 5 and t.y == 2)
		assert(getmetatable(s).__add ~= getmetatable(vx.Shape()).__add)  -- through the proxy
	)"),
	          "ok");
}

TEST_F(ModuleTest, UnknownMembersReadNilAndRefuseAssignment) {
	// Reading and writing differ here: an unknown name reads as nil, but assigning to it raises an
	// error. The assignment stands on the chunk's second line, hence "test:2:" in the message.
	EXPECT_EQ(Eval("vx.Shape().nothing"), "nil");
	EXPECT_EQ(Run("local s = vx.Shape()\ns.nothing = 1"),
	          "test:2: Assignment not possible. No setter/member with this name. For custom assignments implement "
	          "__setitem method.");
	// An attribute without a setter is read-only the same way.
	EXPECT_EQ(Run("vx.Shape().y = 1"),
	          "test:1: Assignment not possible. No setter/member with this name. For custom assignments implement "
	          "__setitem method.");
}

// A class's first lookup or assignment puts its fast paths in place of the "__index" and
// "__newindex" it was made with, and its class table's first call the fast constructor call: what
// scripts see is the same before and after, through the first functions kept by a script too.
TEST_F(ModuleTest, FastPathsTakeTheirPlaceOnFirstUse) {
	// The order of steps matters. The first functions are fetched with rawget before anything uses
	// them, since one call of the class table or one member lookup replaces them. Making the
	// square replaces only "__call"; s:Move is the first lookup and replaces both "__index" and
	// "__newindex". For Shape, the script's function is in place before shape.y is read. It passes
	// the read on to the kept first function, which then replaces "__newindex" but leaves the
	// script's "__index" alone.
	EXPECT_EQ(Run(R"(
		local square_mt, shape_mt = debug.getregistry().SWIG.Square, debug.getregistry().SWIG.Shape
		local first_index, first_newindex = rawget(square_mt, "__index"), rawget(square_mt, "__newindex")
		local first_call = rawget(getmetatable(vx.Square), "__call")
		local shape_first = rawget(shape_mt, "__index")
		local s = vx.Square(3)
		assert(rawget(getmetatable(vx.Square), "__call") ~= first_call, "the constructor call is replaced")
		assert(rawget(square_mt, "__index") == first_index, "nothing looked up yet")
		s:Move(1, 2)
		local index, newindex = rawget(square_mt, "__index"), rawget(square_mt, "__newindex")
		assert(index ~= first_index and newindex ~= first_newindex, "both replaced by the first lookup")
		assert(rawget(shape_mt, "__index") ~= index, "the base keeps its own until its first lookup")
		-- The first functions, kept, answer as the fast paths do.
		assert(first_index(s, "x") == 1 and index(s, "x") == 1)
		assert(first_index(s, "Area") == s.Area and first_index(s, "nothing") == nil)
		first_newindex(s, "x", 4)
		assert(s.x == 4)
		local ok, message = pcall(first_newindex, s, "nothing", 1)
		assert(not ok and message:find("Assignment not possible", 1, true), message)
		local copy = first_call(vx.Square, 5)
		assert(copy:Area() == 25 and swig_type(copy) == "vx::test::Square *")
		-- A script's own "__index", set before the first lookup, stays in place.
		local seen
		local function mine(object, key) seen = key; return shape_first(object, key) end
		rawset(shape_mt, "__index", mine)
		local shape_newindex = rawget(shape_mt, "__newindex")
		local shape = vx.Shape(7, 8)
		assert(shape.y == 8 and seen == "y")
		assert(rawget(shape_mt, "__index") == mine, "the script's function stays")
		assert(rawget(shape_mt, "__newindex") ~= shape_newindex, "the other one is replaced")
		shape.x = 3
		assert(shape.x == 3 and seen == "x", "the script's function is still called")
	)"),
	          "ok");
	// The first call and a later one report a constructor's errors at the script's position.
	EXPECT_EQ(Run("local ok, first = pcall(function() local s = vx.Square('x') end)\n"
	              "local _, again = pcall(function() local s = vx.Square('x') end)\n"
	              "assert(first == again:gsub('test:2:', 'test:1:'), first .. ' / ' .. again)\n"
	              "error(first, 0)"),
	          "test:1: Error in vx::test::Square::Square (arg 1), expected 'float' got 'string'");
}

TEST_F(ModuleTest, TextAndIdentityOfObjects) {
	// The pattern leaves "0x" optional, as platforms differ in how they print a pointer. For a
	// value that is not a bound object swig_equals returns nothing at all, neither nil nor false,
	// which is why the results are counted with select('#').
	EXPECT_EQ(Run(R"(
		local s = vx.Shape(1, 2)
		local text = tostring(s)
		assert(text:match('^<Shape userdata: 0?x?%x+>$'), text)
		assert(text == string.format('<Shape userdata: %s>', tostring(s):match(': (.*)>')))
		local a, b = vx.Shape(1, 2), vx.Shape(1, 2)
		assert(a ~= b)                             -- no equality of its own: identity
		assert(swig_equals(a, b) == false)
		assert(vx.Origin() == vx.Origin())         -- two boxes of one engine object
		assert(swig_equals(vx.Origin(), vx.origin) == true)
		assert(select('#', swig_equals(a, 1)) == 0)
		assert(select('#', swig_equals(io.stdout, a)) == 0)
	)"),
	          "ok");
	// The text shows the address of the userdata block itself.
	lua_getglobal(L, "vx");
	lua_getfield(L, -1, "origin");
	// For a full userdata this is the address of the Lua block, not of the C++ object it refers
	// to. The value stays on the stack, so the block can't be collected before its address is
	// compared.
	const void *block = lua_touserdata(L, -1);
	lua_getglobal(L, "tostring");
	lua_pushvalue(L, -2);
	lua_call(L, 1, 1);
	char expected[64];
	std::snprintf(expected, sizeof expected, "%p", block);
	EXPECT_NE(std::string(lua_tostring(L, -1)).find(expected), std::string::npos) << lua_tostring(L, -1);
}

TEST_F(ModuleTest, SwigTypeNamesValues) {
	// io.stdout is a full userdata with a metatable from another library. It has to be reported as
	// unknown rather than read as one of the module's boxes.
	ExpectValues({
	    {"swig_type(1)", "number"},
	    {"swig_type('a')", "string"},
	    {"swig_type(nil)", "nil"},
	    {"swig_type({})", "table"},
	    {"swig_type(vx.Shape())", "vx::test::Shape *"},
	    {"swig_type(vx.Label())", "vx::test::Label *"},
	    {"swig_type(io.stdout)", "userdata (unknown type)"},
	});
}

TEST_F(ModuleTest, SecondStateGetsItsOwnTablesFromTheSameTypes) {
	vb::TypeInfo *shape_type = vb::FindTypeByMangledName(&module_types, "_p_vx__test__Shape");
	// The fixture's state has already opened the module, so the type table is filled. Opening it
	// again for another state must neither add types nor replace the TypeInfo objects that the
	// first state uses.
	size_t type_count = module_types.types.size();
	lua_State *other = luaL_newstate();
	luaL_openlibs(other);
	vb::OpenModule(other, module);
	EXPECT_EQ(module_types.types.size(), type_count);
	EXPECT_EQ(vb::FindTypeByMangledName(&module_types, "_p_vx__test__Shape"), shape_type);
	// Worked out: the square moves to (1, 1), Sum(0, 0) is 2 and (s + s).x is 2, so the chunk
	// returns 4.
	const char *code = "local s = vx.Square(2); s:Move(1, 1); return s:Sum(0, 0) + (s + s).x";
	ASSERT_EQ(luaL_dostring(other, code), 0) << lua_tostring(other, -1);
	EXPECT_EQ(lua_tonumber(other, -1), 4);
	// The class metatables are the other state's own.
	lua_getfield(other, LUA_REGISTRYINDEX, "SWIG");
	lua_getfield(other, -1, "Shape");
	EXPECT_TRUE(lua_istable(other, -1));
	// Closing the second state must leave the first one working, which the Eval after it checks.
	lua_close(other);
	EXPECT_EQ(Eval("vx.Square(2):Area()"), "4");
}

TEST_F(ModuleTest, StatesOnSeveralThreads) {
	std::vector<std::thread> threads;
	// One slot per thread, so the counts need no lock. The threads only count; the expectations
	// run on the main thread after the joins.
	std::vector<int> failures(4, 0);
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([t, &failures] {
			for (int round = 0; round < 20; ++round) {
				lua_State *state = luaL_newstate();
				luaL_openlibs(state);
				vb::OpenModule(state, module);
				// The expected 9 is the area alone: the square stays at (0, 0), so (s + s).x adds
				// 0. Set has to accept a Square but refuse a Resource; were the Resource accepted,
				// the sum would be 109.
				const char *code = "local s = vx.Square(3); local l = vx.Label(); l:Set(s)\n"
				                   "return s:Area() + (s + s).x + (pcall(l.Set, l, vx.Resource(1)) and 100 or 0)";
				if (luaL_dostring(state, code) || lua_tonumber(state, -1) != 9)
					++failures[t];
				lua_close(state);
			}
		});
	// The threads write into the vector through a reference, so they must end before it is read or
	// destroyed.
	for (auto &thread : threads)
		thread.join();
	for (int failure : failures)
		EXPECT_EQ(failure, 0);
}

TEST(TypeNames, CompareAlternativesIgnoringBlanks) {
	struct Case {
		const char *candidate;
		const char *wanted;
		bool equal;
	};
	// A candidate may list several names split by "|", and matching one of them is enough. Blanks
	// don't count, so "vx::tVector2< float > *" equals "vx::tVector2<float>*", but the "*" does.
	const Case cases[] = {
	    {"vx::Vector2 *|vx::tVector2< float > *", "vx::tVector2<float>*", true},
	    {"vx::Vector2 *|vx::tVector2< float > *", "vx::Vector2 *", true},
	    {"vx::Vector2 *", "vx::Vector2", false},
	    {"vx::Vector2 *", "vx::Vector3 *", false},
	    {"a *|b *", "c *", false},
	    {"", "", true},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vb::CompareTypeNames(c.candidate, c.wanted) == 0, c.equal) << c.candidate << " / " << c.wanted;
	// The sign gives an order as strcmp does, not just equal or different.
	EXPECT_LT(vb::CompareTypeNames("a *", "b *"), 0);
	EXPECT_GT(vb::CompareTypeNames("b *", "a *"), 0);
}

TEST_F(ModuleTest, TypeLookupsAndCasts) {
	vb::TypeInfo *shape = vb::TypeOf<Shape>();
	vb::TypeInfo *square = vb::TypeOf<Square>();
	EXPECT_EQ(vb::FindType(&module_types, "_p_vx__test__Square"), square);
	// FindType takes the mangled name or the readable one, here written without the blank before
	// "*".
	EXPECT_EQ(vb::FindType(&module_types, "vx::test::Square*"), square);
	EXPECT_EQ(vb::FindType(&module_types, "vx::test::Nothing *"), nullptr);
	EXPECT_EQ(module_types.types.size(), std::size(types));
	// Strictly ascending mangled names also rule out duplicates. The std::string makes "<" compare
	// the characters; two plain pointers would be compared by address.
	for (size_t i = 1; i < module_types.types.size(); ++i)
		EXPECT_LT(std::string(module_types.types[i - 1]->mangled_name), module_types.types[i]->mangled_name);
	// A derived pointer may be used where the base is wanted, not the reverse.
	EXPECT_NE(vb::FindCast(shape, square), nullptr);
	// FindCast takes the wanted type first and the type at hand second. A type also has a cast to
	// itself.
	EXPECT_NE(vb::FindCast(shape, shape), nullptr);
	EXPECT_EQ(vb::FindCast(square, shape), nullptr);
	EXPECT_EQ(vb::FindCast(shape, vb::TypeOf<Label>()), nullptr);
	EXPECT_EQ(vb::FindCastByName(shape, "_p_vx__test__Square"), vb::FindCast(shape, square));
	// Bases are declared by name; after opening, the link leads to the base's own record.
	EXPECT_EQ(square_class.bases[0].load(), &shape_class);
	vb::CachedType cached("vx::test::Label *");
	EXPECT_EQ(cached.Get(), vb::TypeOf<Label>());
	vb::CachedType missing("vx::test::Missing *");
	EXPECT_EQ(missing.Get(), nullptr);
	// Asked twice on purpose: a name that was not found must give null again on the second call.
	EXPECT_EQ(missing.Get(), nullptr);
}

} // namespace
} // namespace fixture
