// Texts taken without a type check: strings and numbers as their text, every other value empty,
// and the engine string's spelling in the messages of the wrapper's other arguments.

#include "test_module.h"

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/module.h"
#include "binding/runtime/unchecked_text.h"

namespace {

namespace vb = vx::binding;

vx::string Echo(const vb::UncheckedText &text) { return text.text; }
vx::string Repeat(const vb::UncheckedText &text, int times) {
	vx::string result;
	for (int i = 0; i < times; ++i)
		result += text.text;
	return result;
}

using Members = vb::NamespaceMembers<vb::Function<"vx::test::Echo", &Echo>, vb::Function<"vx::test::Repeat", &Repeat>>;
vb::NamespaceRecord root{.name = "text", .functions = Members::functions};
vb::ModuleTypes types{{}};
vb::ModuleDefinition module{types, root};

// The fixture's state, with this module opened beside the test module as "text".
class UncheckedText : public fixture::LuaTest {
protected:
	void SetUp() override {
		fixture::LuaTest::SetUp();
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		lua_settop(L, 0);
	}
};

TEST_F(UncheckedText, TakesAnyValueAsText) {
	const std::pair<const char *, const char *> cases[] = {
	    {"text.Echo('path/x')", "path/x"},
	    {"text.Echo(12)", "12"},
	    {"text.Echo(-0.5)", "-0.5"},
	    {"text.Echo(nil)", ""},
	    {"text.Echo({})", ""},
	    {"text.Echo(true)", ""},
	    {"text.Echo(print)", ""},
	    {"text.Echo(io.stdout)", ""},
	    {"text.Echo('')", ""},
	};
	for (const auto &[expression, expected] : cases)
		EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(UncheckedText, CountsAndOtherArgumentsAreStillChecked) {
	EXPECT_EQ(Eval("text.Echo()"), "error: test:1: Error in vx::test::Echo expected 1..1 args, got 0");
	EXPECT_EQ(Eval("text.Repeat(nil, 'x')"),
	          "error: test:1: Error in vx::test::Repeat (arg 2), expected 'int' got 'string'");
	EXPECT_EQ(Eval("text.Repeat(7, 3)"), "777");
}

} // namespace
