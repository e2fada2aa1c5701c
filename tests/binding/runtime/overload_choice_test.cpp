// Which form an overload set runs for a given argument list: every kind of test, a fallback
// listed among tested forms, the untested last form of a count, and a count no form takes.

#include "test_module.h"

#include <string>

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

} // namespace
} // namespace fixture
