// Which form an overload set runs for a given argument list: every kind of test, a fallback
// listed among tested forms, the untested last form of a count, and a count no form takes.

#include "test_module.h"

#include <string>
#include <tuple>
#include <utility>

namespace fixture {
namespace {

// The body of form K: answers K, so that a call shows which form ran.
template <int K> int Chosen(lua_State *L) {
	lua_pushinteger(L, K);
	return 1;
}

inline constexpr vb::OverloadSet choice_set{
    "Choice",
    vb::Candidate{1, {vb::Converts<Shape>(1)}, &Chosen<0>, "shape"},
    vb::Candidate{1, {vb::IsNumber(1)}, &Chosen<1>, "number"},
    vb::Candidate{1, {}, &Chosen<2>, "fallback", true},
    vb::Candidate{1, {vb::IsTable(1)}, &Chosen<3>, "table"},
    vb::Candidate{1, {vb::Exactly<Label>(1)}, &Chosen<4>, "label"},
    vb::Candidate{2, {vb::IsString(1), vb::IsNil(2)}, &Chosen<5>, "string, nil"},
    vb::Candidate{2, {vb::NumbersFrom(1)}, &Chosen<6>, "numbers"},
    vb::Candidate{2, {vb::IsBoolean(1)}, &Chosen<7>, "last of two, untested"},
    vb::Candidate{0, {}, &Chosen<8>, "none"},
    vb::Candidate{3,
                  {vb::TableOrExactly<Shape>(1), vb::ConvertsOrNil<Square>(2), vb::IsBoolean(3)},
                  &Chosen<9>,
                  "table or shape, square or nil, boolean"},
    vb::Candidate{3, {vb::NotUserdata(1)}, &Chosen<10>, "not userdata"},
    vb::Candidate{3, {vb::IsNil(1)}, &Chosen<11>, "last of three, untested"},
    // Two fallbacks of one count: the later one runs.
    vb::Candidate{5, {}, &Chosen<12>, "first fallback", true},
    vb::Candidate{5, {vb::IsNumber(1)}, &Chosen<13>, "five numbers"},
    vb::Candidate{5, {}, &Chosen<14>, "second fallback", true},
    // Tests of arguments past 31.
    vb::Candidate{33, {vb::NumbersFrom(30)}, &Chosen<15>, "numbers from 30"},
    vb::Candidate{33, {vb::IsString(32)}, &Chosen<16>, "a text at 32"},
    vb::Candidate{33, {}, &Chosen<17>, "last of 33, untested"},
};

// count values, each "1" but those given.
std::string Values(int count, int at = 0, const char *value = "") {
	std::string list;
	for (int i = 1; i <= count; ++i)
		list += std::string(i > 1 ? ", " : "") + (i == at ? value : "1");
	return list;
}

class OverloadChoice : public LuaTest {
protected:
	void SetUp() override {
		LuaTest::SetUp();
		lua_pushcfunction(L, &vb::Dispatch<choice_set>);
		lua_setglobal(L, "choose");
		// A box whose object was destroyed by hand still counts as a box of its class.
		ASSERT_EQ(Run("gone = vx.Shape() getmetatable(gone).__gc(gone)"), "ok");
	}
};

TEST_F(OverloadChoice, EachArgumentListReachesItsForm) {
	const struct {
		const char *arguments;
		const char *form;
	} cases[] = {
	    // One argument: four tested forms in order, then the fallback listed among them.
	    {"vx.Shape()", "0"},
	    {"vx.Square(2)", "0"}, // a derived box converts
	    {"gone", "0"},
	    {"5", "1"},
	    {"'5'", "1"}, // a numeric string passes the number test
	    {"0/0", "1"},
	    {"2^53", "1"},
	    {"{}", "3"},
	    {"{1, 2, 3}", "3"},
	    {"vx.Label()", "4"},
	    {"'x'", "2"},
	    {"nil", "2"},
	    {"true", "2"},
	    {"io.stdout", "2"}, // a userdata that is no box
	    {"print", "2"},
	    {"require('ffi').new('int', 1)", "2"},
	    // Two: both tests of a form must pass; the last form of the count runs untested.
	    {"'a', nil", "5"},
	    {"1, nil", "5"}, // a number passes the string test
	    {"1, 2", "6"},
	    {"'1', '2'", "6"},
	    {"{}, 1", "7"},
	    {"nil, nil", "7"},
	    {"vx.Shape(), 'x'", "7"},
	    // None.
	    {"", "8"},
	    // Three.
	    {"{}, nil, true", "9"},
	    {"vx.Shape(), vx.Square(1), false", "9"},
	    {"vx.Square(1), nil, true", "11"}, // not exactly a Shape, and a userdata
	    {"1, nil, true", "10"},
	    {"{}, vx.Shape(), true", "10"}, // a Shape does not convert to a Square
	    {"{}, nil, 1", "10"},
	    {"io.stdout, 1, 1", "11"},
	    {"nil, nil, nil", "10"},
	    {"require('ffi').new('int', 1), nil, true", "10"}, // LuaJIT's own type of a C value
	    // Five: the last fallback of the count runs when the tested form fails.
	    {"1, 2, 3, 4, 5", "13"},
	    {"'x', 2, 3, 4, 5", "14"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Eval(std::string("choose(") + c.arguments + ")"), c.form) << c.arguments;
	const struct {
		std::string arguments;
		const char *form;
	} long_cases[] = {
	    {Values(33), "15"},
	    {Values(33, 29, "'x'"), "15"},
	    {Values(33, 32, "'x'"), "16"},
	    {Values(33, 32, "{}"), "17"},
	};
	for (const auto &c : long_cases)
		EXPECT_EQ(Eval("choose(" + c.arguments + ")"), c.form) << c.arguments;
}

TEST_F(OverloadChoice, ACountNoFormTakesListsEveryPrototype) {
	for (const std::string &arguments : {Values(4), Values(6), Values(34)})
		EXPECT_EQ(Run("choose(" + arguments + ")"),
		          "test:1: Wrong arguments for overloaded function 'Choice'\n"
		          "  Possible C/C++ prototypes are:\n"
		          "    shape\n    number\n    fallback\n    table\n    label\n    string, nil\n    numbers\n"
		          "    last of two, untested\n    none\n    table or shape, square or nil, boolean\n"
		          "    not userdata\n    last of three, untested\n    first fallback\n    five numbers\n"
		          "    second fallback\n    numbers from 30\n    a text at 32\n    last of 33, untested\n")
		    << arguments;
}

// The same set through the dispatcher unrolled at compile time: each form is a type whose entry
// takes the dispatcher's facts.
template <int K> struct ChosenForm {
	template <class Facts> static int Known(lua_State *L, const Facts &) { return Chosen<K>(L); }
};
template <class Forms> struct ChoiceForms;
template <int... K> struct ChoiceForms<std::integer_sequence<int, K...>> {
	using Tuple = std::tuple<ChosenForm<K>...>;
};
struct ChoiceList : ChoiceForms<std::make_integer_sequence<int, int(choice_set.candidates.size())>> {
	static constexpr std::size_t size = choice_set.candidates.size();
	static constexpr const auto &candidates = choice_set.candidates;
};

// Argument lists for both dispatchers; which form each reaches is asserted above.
const char *const kArgumentLists[] = {"vx.Shape()",
                                      "vx.Square(2)",
                                      "gone",
                                      "5",
                                      "'5'",
                                      "0/0",
                                      "{}",
                                      "vx.Label()",
                                      "'x'",
                                      "nil",
                                      "true",
                                      "io.stdout",
                                      "print",
                                      "require('ffi').new('int', 1)",
                                      "'a', nil",
                                      "1, nil",
                                      "1, 2",
                                      "'1', '2'",
                                      "{}, 1",
                                      "nil, nil",
                                      "vx.Shape(), 'x'",
                                      "",
                                      "{}, nil, true",
                                      "vx.Shape(), vx.Square(1), false",
                                      "vx.Square(1), nil, true",
                                      "1, nil, true",
                                      "{}, vx.Shape(), true",
                                      "{}, nil, 1",
                                      "io.stdout, 1, 1",
                                      "nil, nil, nil",
                                      "require('ffi').new('int', 1), nil, true",
                                      "1, 2, 3, 4, 5",
                                      "'x', 2, 3, 4, 5",
                                      "1, 2, 3, 4",
                                      "1, 2, 3, 4, 5, 6"};

TEST_F(OverloadChoice, TheUnrolledDispatcherChoosesWhatThePlanChooses) {
	using Unrolled = vb::declaration::UnrolledDispatch<"Choice", ChoiceList>;
	lua_pushcfunction(L, &Unrolled::Function);
	lua_setglobal(L, "choose_unrolled");
	for (const char *arguments : kArgumentLists)
		EXPECT_EQ(Eval(std::string("choose_unrolled(") + arguments + ")"),
		          Eval(std::string("choose(") + arguments + ")"))
		    << arguments;
	for (const std::string &arguments :
	     {Values(33), Values(33, 29, "'x'"), Values(33, 32, "'x'"), Values(33, 32, "{}"), Values(34)})
		EXPECT_EQ(Eval("choose_unrolled(" + arguments + ")"), Eval("choose(" + arguments + ")")) << arguments;
}

// Declared forms whose tests find boxes, which the chosen wrapper then takes as found: every
// argument list must give what the same forms give when each wrapper looks its boxes up itself.
const char *GrowShape(const Label &, Shape &shape) {
	shape.x += 1;
	return "shape";
}
const char *GrowNumber(const Label &, float) { return "number"; }
const char *GrowMaybe(const Label &, Shape *shape, float by) {
	if (shape)
		shape->y += by;
	return shape ? "maybe shape" : "no shape";
}
const char *GrowText(const Label &, const char *, float) { return "text"; }
const char *GrowBoth(Label &, const Shape &, Shape *) { return "both"; }
using GrowSet = vb::declaration::ClassOverloads<Label, "Grow", vb::declaration::Role::Method, vb::Form<&GrowShape>,
                                                vb::Form<&GrowNumber>, vb::Form<&GrowMaybe>, vb::Form<&GrowText>,
                                                vb::Form<&GrowBoth, vb::When<vb::Converts<Label>(1)>>>;

TEST_F(OverloadChoice, FormsTakingTheBoxesTheirTestsFoundActAsFormsLookingThemUp) {
	using Dispatcher = vb::declaration::Dispatcher<GrowSet::symbol, GrowSet::List>;
	ASSERT_EQ(Run("label = vx.Label()"), "ok");
	lua_getglobal(L, "label");
	lua_getmetatable(L, -1);
	const int metatable = lua_gettop(L);
	vb::PushClassFunction(L, &vb::Dispatch<Dispatcher::set>, metatable, &LabelClass::record);
	lua_setglobal(L, "grow_looked_up");
	vb::PushClassFunction(L, Dispatcher::function, metatable, &LabelClass::record);
	lua_setglobal(L, "grow_found");
	lua_settop(L, 0);
	const char *const lists[] = {"label, vx.Shape(1, 2)",
	                             "label, vx.Square(2)",
	                             "label, gone",
	                             "label, vx.unit",
	                             "label, 3",
	                             "label, vx.Label()",
	                             "label, io.stdout",
	                             "label, nil",
	                             "label, {}",
	                             "vx.Shape(), vx.Shape()",
	                             "gone, vx.Shape()",
	                             "label, vx.Shape(), 2",
	                             "label, vx.Square(1), 2",
	                             "label, nil, 2",
	                             "label, gone, 2",
	                             "label, vx.unit, 2",
	                             "label, 'x', 2",
	                             "label, vx.Label(), 2",
	                             "label, io.stdout, 2",
	                             "label, vx.Shape(), vx.Shape(), 1",
	                             "label, vx.Shape(), vx.unit",
	                             "label, vx.unit, vx.Shape()",
	                             "label, vx.Shape(), nil",
	                             "label, gone, vx.Shape()",
	                             "label, vx.Shape(), gone",
	                             "vx.Shape(), vx.Shape(), nil",
	                             "label, vx.Label(), nil",
	                             "label"};
	for (const char *arguments : lists) {
		// Both change their shapes alike: each call gets fresh ones.
		EXPECT_EQ(Eval(std::string("grow_found(") + arguments + ")"),
		          Eval(std::string("grow_looked_up(") + arguments + ")"))
		    << arguments;
	}
	// The found box is the argument itself: the engine changed the script's own object.
	EXPECT_EQ(Eval("(function() local s = vx.Shape(1, 2) grow_found(label, s) grow_found(label, s, 5) "
	               "return s.x .. ' ' .. s.y end)()"),
	          "2 7");
}

} // namespace
} // namespace fixture
