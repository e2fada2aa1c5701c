// Wrapper checks and their error texts, overload dispatch, results, ownership and collection.

#include "test_module.h"

#include "binding/runtime/userdata_box.h"

#include <climits>
#include <string>

namespace fixture {
namespace {

using Arguments = LuaTest;

// A call with a colon passes the object as argument 1, so Sum(1, 2, 3) counts 4 against the 3 it
// takes: the object and two floats. A constructor has no such argument, so Square(1, 2) counts 2.
// The error gives the accepted range as lowest..highest.
TEST_F(Arguments, CountErrorsNameTheEngineMember) {
	ExpectErrors({
	    {"vx.Shape(1, 2):Sum(1, 2, 3)", "test:1: Error in vx::test::Shape::Sum expected 3..3 args, got 4"},
	    {"vx.NewResource()", "test:1: Error in vx::test::NewResource expected 1..1 args, got 0"},
	    {"vx.Square(1, 2)", "test:1: Error in vx::test::Square::Square expected 1..1 args, got 2"},
	});
}

// These come from the kind tests, which judge a value by its Lua kind and quote the full declared
// C++ type. The object is argument 1, so 'a' in Shape():Sum('a', 1) is argument 2. Assigning an
// attribute goes through the same tests, and the position in front is that of the assignment, here
// the second line.
TEST_F(Arguments, KindErrorsNameTheDeclaredTypeAndWhatCame) {
	ExpectErrors({
	    {"vx.Shape():Sum('a', 1)", "test:1: Error in vx::test::Shape::Sum (arg 2), expected 'float' got 'string'"},
	    {"vx.Shape():Sum(1, {})", "test:1: Error in vx::test::Shape::Sum (arg 3), expected 'float' got 'table'"},
	    {"vx.Label():Flag(1)", "test:1: Error in vx::test::Label::Flag (arg 2), expected 'bool' got 'number'"},
	    {"vx.Label():Flag(nil)", "test:1: Error in vx::test::Label::Flag (arg 2), expected 'bool' got 'nil'"},
	    // An object taken by reference refuses nil and other values.
	    {"local s = vx.Shape() + {}",
	     "test:1: Error in vx::test::Shape::operator + (arg 2), expected 'vx::test::Shape const &' got 'table'"},
	    {"local s = vx.Shape() + nil",
	     "test:1: Error in vx::test::Shape::operator + (arg 2), expected 'vx::test::Shape const &' got 'nil'"},
	    // A number on the left of an operator is argument 1.
	    {"local s = 1 + vx.Shape()",
	     "test:1: Error in vx::test::Shape::operator + (arg 1), expected 'vx::test::Shape const *' got 'number'"},
	    // A method called without its object is refused before the engine sees it.
	    {"vx.Shape().Sum(nil, 1, 2)",
	     "test:1: Error in vx::test::Shape::Sum (arg 1), expected 'vx::test::Shape const *' got 'nil'"},
	    {"vx.Shape().Sum(5, 1, 2)",
	     "test:1: Error in vx::test::Shape::Sum (arg 1), expected 'vx::test::Shape const *' got 'number'"},
	    // Every kind test runs before any conversion.
	    {"vx.Shape().Sum(vx.Label(), 'a', 1)",
	     "test:1: Error in vx::test::Shape::Sum (arg 2), expected 'float' got 'string'"},
	    {"vx.Label():Touch(1)", "test:1: Error in vx::test::Label::Touch (arg 2), expected 'void *' got 'number'"},
	    {"local s = vx.Shape()\ns.x = 'wide'",
	     "test:2: Error in vx::test::Shape::x (arg 2), expected 'float' got 'string'"},
	});
}

// A userdata of the wrong class passes the kind tests, so it is refused only when its pointer is
// converted. That later error names the Lua symbol, Shape_Sum, instead of vx::test::Shape::Sum,
// and the wanted type without const or reference. A void * parameter has its own text, which names
// no received type and ends in a line break.
TEST_F(Arguments, ConversionErrorsNameTheLuaSymbolAndTheWantedType) {
	ExpectErrors({
	    {"vx.Shape().Sum(vx.Label(), 1, 2)",
	     "test:1: Error in Shape_Sum (arg 1), expected 'vx::test::Shape *' got 'vx::test::Label *'"},
	    {"local s = vx.Shape() + vx.Label()",
	     "test:1: Error in Shape___add (arg 2), expected 'vx::test::Shape *' got 'vx::test::Label *'"},
	    {"vx.UseResource(vx.Shape())",
	     "test:1: Error in UseResource (arg 1), expected 'vx::test::Resource *' got 'vx::test::Shape *'"},
	    {"getmetatable(vx.Shape())['.get'].x(vx.Label())",
	     "test:1: Error in Shape_x_get (arg 1), expected 'vx::test::Shape *' got 'vx::test::Label *'"},
	    // Userdata of other libraries are never read as engine objects.
	    {"vx.Shape().Sum(io.stdout, 1, 2)",
	     "test:1: Error in Shape_Sum (arg 1), expected 'vx::test::Shape *' got 'userdata (unknown type)'"},
	    {"vx.Label():Touch(io.stdout)", "test:1: Error in Label_Touch, expected a void* at argument number 2\n"},
	    // A base is not accepted where a derived class is wanted.
	    {"vx.Square(1).Area(vx.Shape())",
	     "test:1: Error in Square_Area (arg 1), expected 'vx::test::Square *' got 'vx::test::Shape *'"},
	});
}

TEST_F(Arguments, LightUserdataIsNotAnObject) {
	lua_getglobal(L, "vx");
	lua_getfield(L, -1, "UseResource");
	// Only the address of this variable matters; nothing should read through it as an engine
	// object.
	static int somewhere = 0;
	lua_pushlightuserdata(L, &somewhere);
	// Called straight from C++, with no Lua chunk beneath it, the error text carries no "test:1:"
	// position.
	ASSERT_NE(lua_pcall(L, 1, 1, 0), 0);
	EXPECT_STREQ(lua_tostring(L, -1),
	             "Error in UseResource (arg 1), expected 'vx::test::Resource *' got 'userdata (unknown type)'");
}

// Repeat(3) gives 6 on a default Shape, so 4 for 2.9 shows that 2 arrived. An int parameter
// accepts numbers it cannot hold: 1e20 is clamped to the largest int and NaN becomes 0.
TEST_F(Arguments, NumbersAndTexts) {
	ExpectValues({
	    {"vx.Shape(1, 2):Sum('3', 4)", "10"}, // numeric strings pass the number test
	    {"vx.Shape():Repeat(3)", "6"},
	    {"vx.Shape():Repeat(2.9)", "4"}, // truncated toward zero
	    {"vx.NewResource(-2.9).value", "-2"},
	    {"vx.NewResource(1e20).value", std::to_string(INT_MAX)},
	    {"vx.NewResource(0/0).value", "0"},
	    {"vx.Label():Flag(false)", "true"},
	    {"vx.Label():Text()", "nil"}, // a null text
	});
	// Unlike the int of NewResource, the parameter of Repeat refuses negative numbers, and NaN is
	// refused with the same text.
	ExpectErrors({
	    {"vx.Shape():Repeat(-1)", "test:1: number must not be negative"},
	    {"vx.Shape():Repeat(0/0)", "test:1: number must not be negative"},
	});
}

// Candidates are tried in the order of the prototype list below: Shape, float, text, nothing. The
// order decides the overlaps: '7' would fit the text too but meets the float first. nil fails both
// the reference and the number, so it reaches the text form as a null pointer.
TEST_F(Arguments, OverloadsChooseByCountThenByTests) {
	EXPECT_EQ(Run(R"(
		local l = vx.Label()
		l:Set(vx.Shape(3, 0)); assert(l:Text() == 'shape 3')
		l:Set(vx.Square(2));   assert(l:Text() == 'shape 0')   -- a derived object passes the class test
		l:Set(5);              assert(l:Text() == 'number 5')
		l:Set('7');            assert(l:Text() == 'number 7')  -- the number test takes numeric strings
		l:Set('hi');           assert(l:Text() == 'hi')
		l:Set(nil);            assert(l:Text() == '(null)')
		l:Set();               assert(l:Text() == nil)
	)"),
	          "ok");
	// A supported count with wrong kinds gets the last candidate's own error.
	EXPECT_EQ(Run("vx.Label():Set({})"),
	          "test:1: Error in vx::test::Label::Set (arg 2), expected 'char const *' got 'table'");
	// With the object this call has three arguments, while the candidates take two or one, so none
	// remains and the prototypes are listed instead.
	EXPECT_EQ(Run("vx.Label():Set(1, 2)"), "test:1: Wrong arguments for overloaded function 'Label_Set'\n"
	                                       "  Possible C/C++ prototypes are:\n"
	                                       "    vx::test::Label::Set(vx::test::Shape const &)\n"
	                                       "    vx::test::Label::Set(float)\n"
	                                       "    vx::test::Label::Set(char const *)\n"
	                                       "    vx::test::Label::Set()\n");
	// The constructors take no argument or two; one matches neither count.
	EXPECT_EQ(Run("local s = vx.Shape(1)"), "test:1: Wrong arguments for overloaded function 'new_Shape'\n"
	                                        "  Possible C/C++ prototypes are:\n"
	                                        "    vx::test::Shape::Shape()\n"
	                                        "    vx::test::Shape::Shape(float,float)\n");
}

// A form reading a value from a table or from one exact class (not a derived one).
TEST_F(Arguments, TableOrExactlyTakesTablesAndTheClassItself) {
	const struct {
		const char *value;
		bool passes;
	} cases[] = {{"{}", true},          {"{1, 2}", true}, {"vx.Shape()", true}, {"vx.Square(2)", false},
	             {"vx.Label()", false}, {"5", false},     {"nil", false},       {"'text'", false}};
	// Each row's value is left at stack index 1, the position the test is given; the stack is
	// emptied afterwards so that the next row starts there again.
	for (const auto &c : cases) {
		ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.value).c_str()), 0) << c.value;
		EXPECT_EQ(vb::PassesArgTest(L, vb::TableOrExactly<Shape>(1)), c.passes) << c.value;
		lua_settop(L, 0);
	}
}

// Rows with no argument at or after the starting position pass, since nothing is left to refuse:
// "" from 1 and "1" from 2. A numeric string counts as a number, nil does not.
TEST_F(Arguments, NumbersFromTestsEveryArgumentFromItsPositionOn) {
	const struct {
		const char *values;
		int from;
		bool passes;
	} cases[] = {{"", 1, true},      {"1, '2', 3", 1, true}, {"1, 'x', 3", 1, false}, {"1, 'x', 3", 3, true},
	             {"{}, 2", 2, true}, {"{}, 2", 1, false},    {"1, nil", 1, false},    {"1", 2, true}};
	for (const auto &c : cases) {
		ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.values).c_str()), 0) << c.values;
		EXPECT_EQ(vb::PassesArgTest(L, vb::NumbersFrom(c.from)), c.passes) << c.values << " from " << c.from;
		lua_settop(L, 0);
	}
}

// Split has one return value and two out parameters, which reach the script as three results in
// that order.
TEST_F(Arguments, ResultsAndOutParameters) {
	EXPECT_EQ(Run(R"(
		local s = vx.Shape(3, 4)
		local ok, left, copy = s:Split()
		assert(ok == true and left == 3)
		assert(swig_type(copy) == 'vx::test::Shape *' and copy.y == 4)
		copy.x = 9; assert(s.x == 3)                  -- an independent copy
		local a = vx.Shape(1, 1)
		local b = a + a; b.x = 10; assert(a.x == 1)  -- a result by value is a new object
		assert(swig_equals(s:Self(), s))              -- a reference to the same object
		assert(vx.NoShape() == nil)                   -- a null pointer
	)"),
	          "ok");
}

TEST_F(Arguments, OwnedValuesDieWithTheirBoxesOthersDoNot) {
	Collect();
	// Counted after a collection, so that boxes already dead do not distort the difference.
	int before = shapes_alive;
	EXPECT_EQ(Run(R"(
		for i = 1, 20 do
			local s = vx.Square(i) + vx.Shape(1, 1)
			local r = s:Self()                       -- unowned: collecting it destroys nothing
			local o = vx.Origin()
			local ok, left, copy = s:Split()
		end
	)"),
	          "ok");
	Collect();
	EXPECT_EQ(shapes_alive, before);
	EXPECT_EQ(origin.x, 0.0f); // still alive and untouched

	// A disowned object survives its box.
	ASSERT_EQ(Run("disowned = vx.Shape(5, 5); disowned:__disown()"), "ok");
	lua_getglobal(L, "disowned");
	auto *object = static_cast<Shape *>(vb::ToBox(L, -1)->pointer);
	// Without this pop the stack would keep the box reachable, and the collection below could not
	// take it.
	lua_pop(L, 1);
	ASSERT_EQ(Run("disowned = nil"), "ok");
	Collect();
	EXPECT_EQ(shapes_alive, before + 1);
	EXPECT_EQ(object->x, 5.0f);
	// No box owns the object any more, so the test has to delete it.
	delete object;
}

TEST_F(Arguments, SharedObjectsHoldOneReferencePerBox) {
	Collect();
	int before = resources_alive;
	ASSERT_EQ(Run("r = vx.Resource(5); n = vx.NewResource(6)"), "ok");
	EXPECT_EQ(resources_alive, before + 2);
	lua_getglobal(L, "r");
	auto *resource = static_cast<Resource *>(vb::ToBox(L, -1)->pointer);
	lua_pop(L, 1);
	EXPECT_EQ(resource->get_refcount(), 1);
	ASSERT_EQ(Run("r = nil; n = nil"), "ok");
	Collect();
	EXPECT_EQ(resources_alive, before);

	// An object the engine also holds outlives the Lua boxes.
	kept_resource = new Resource(9);
	ASSERT_EQ(Run("k1 = vx.KeptResource(); k2 = vx.KeptResource(); assert(k1.value == 9 and k1 == k2)"), "ok");
	// One reference from kept_resource and one from each of the two boxes. k1 == k2 holds although
	// the boxes are separate, since they point at the same object.
	EXPECT_EQ(kept_resource->get_refcount(), 3);
	ASSERT_EQ(Run("k1 = nil; k2 = nil"), "ok");
	Collect();
	EXPECT_EQ(kept_resource->get_refcount(), 1);
	// Drops the last reference, which destroys the resource and brings the count back to its
	// start.
	kept_resource = nullptr;
	EXPECT_EQ(resources_alive, before);
	// A pointer parameter takes nil as a null pointer, unlike the references in the kind tests
	// above.
	EXPECT_EQ(Eval("vx.UseResource(nil)"), "-1");
}

TEST_F(Arguments, MisusedMetamethodsDoNoHarm) {
	Collect();
	int before = shapes_alive;
	EXPECT_EQ(Run(R"(
		local s = vx.Shape(1, 2)
		local mt = getmetatable(s)
		mt.__gc(s); mt.__gc(s)                      -- destroyed once
		assert(not pcall(s.Sum, s, 1, 2))           -- a destroyed object is refused
		mt.__gc(io.stdout); mt['.fn'].__disown(io.stdout); mt.__index(io.stdout, 'Sum')
		assert(mt.__eq(io.stdout, s) == false)
		io.stdout:write('')                         -- the file is untouched
		-- Copying every field of a class metatable into a foreign one does not make a box of it.
		local file_mt = getmetatable(io.stdout)
		for k, v in pairs(mt) do if file_mt[k] == nil then file_mt[k] = v end end
		assert(not pcall(vx.Shape().Sum, io.stdout, 1, 2))
		assert(swig_type(io.stdout) == 'userdata (unknown type)')
	)"),
	          "ok");
	// A second destruction by the repeated __gc would leave the count below its start.
	Collect();
	EXPECT_EQ(shapes_alive, before);
}

#ifndef NDEBUG
// Pushes two values but reports one, the mismatch that the guard in debug builds must catch.
inline constexpr vb::Fn leaky{"vx::test::Leaky", "Leaky", [](lua_State *L) -> vb::Pushed {
	                              lua_pushnumber(L, 1);
	                              lua_pushnumber(L, 2);
	                              return {1};
                              }};
// The lua_State parameter is supplied by the wrapper, so only the float counts as a script
// argument.
inline constexpr vb::Fn pusher{"vx::test::Pusher", "Pusher",
                               [](lua_State *L, float a) -> vb::Pushed {
	                               lua_pushnumber(L, a);
	                               lua_pushnumber(L, a * 2);
	                               return {2};
                               },
                               "float"};

// The guard compares the stack height with arguments plus reported results. For leaky that is 2
// against 0 + 1, an error; for pusher 3 against 1 + 2, which fits.
TEST_F(Arguments, DebugGuardCatchesUnbalancedWrappers) {
	lua_register(L, "leaky", vb::Wrap<leaky>);
	lua_register(L, "pusher", vb::Wrap<pusher>);
	EXPECT_EQ(Run("leaky()"),
	          "test:1: Unbalanced Lua stack in vx::test::Leaky: 2 values for 0 arguments and 1 results");
	EXPECT_EQ(Run("local a, b = pusher(2); assert(a == 2 and b == 4)"), "ok");
}
#endif

} // namespace
} // namespace fixture
