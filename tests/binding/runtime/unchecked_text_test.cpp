// Texts taken without a type check: strings and numbers as their text, every other value empty,
// and the engine string's spelling in the messages of the wrapper's other arguments.

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/module.h"
#include "binding/runtime/unchecked_text.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

namespace vb = vx::binding;

vx::string Echo(const vb::UncheckedText& text) { return text.text; }
vx::string Repeat(const vb::UncheckedText& text, int times) {
	vx::string result;
	for (int i = 0; i < times; ++i)
		result += text.text;
	return result;
}

using Members = vb::NamespaceMembers<vb::Function<"vx::test::Echo", &Echo>, vb::Function<"vx::test::Repeat", &Repeat>>;
vb::NamespaceRecord root{.name = "vx", .functions = Members::functions};
vb::ModuleTypes types{{}};
vb::ModuleDefinition module{types, root};

class UncheckedText : public ::testing::Test {
protected:
	void SetUp() override {
		L = luaL_newstate();
		luaL_openlibs(L);
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		lua_settop(L, 0);
	}
	void TearDown() override { lua_close(L); }
	std::string Eval(const std::string& expression) {
		const std::string code = "return " + expression;
		std::string result;
		if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 1, 0))
			result = "error: ";
		size_t length = 0;
		const char* text = lua_tolstring(L, -1, &length);
		result += text ? std::string(text, length) : "(not a text)";
		lua_settop(L, 0);
		return result;
	}
	lua_State* L = nullptr;
};

TEST_F(UncheckedText, TakesAnyValueAsText) {
	const std::pair<const char*, const char*> cases[] = {
	    {"vx.Echo('path/x')", "path/x"}, {"vx.Echo(12)", "12"},     {"vx.Echo(-0.5)", "-0.5"},
	    {"vx.Echo(nil)", ""},            {"vx.Echo({})", ""},         {"vx.Echo(true)", ""},
	    {"vx.Echo(print)", ""},          {"vx.Echo(io.stdout)", ""}, {"vx.Echo('')", ""},
	};
	for (const auto& [expression, expected] : cases)
		EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(UncheckedText, CountsAndOtherArgumentsAreStillChecked) {
	EXPECT_EQ(Eval("vx.Echo()"), "error: Error in vx::test::Echo expected 1..1 args, got 0");
	EXPECT_EQ(Eval("vx.Repeat(nil, 'x')"),
	          "error: Error in vx::test::Repeat (arg 2), expected 'int' got 'string'");
	EXPECT_EQ(Eval("vx.Repeat(7, 3)"), "777");
}

} // namespace
