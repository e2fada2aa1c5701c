// The exposed variables of script sources: «name = value --> type» lines, the lines that are not
// such lines, comments, line ends and the warning for local variables.
#include "engine/scene_script/lua_system.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vx::script {
namespace {

using Exposed = std::vector<std::pair<std::string, std::string>>;

// Turns the parsed list into pairs that can be compared, in the order found. On the way it checks
// that the parser stores no value, since the text between the equals sign and the arrow is only
// skipped, and that the list is the sole owner of its parameters.
Exposed Parse(const char *source) {
	core::ScriptParamList parameters;
	LuaSystem::ParseExposedVariables(string(source), parameters);
	Exposed found;
	for (core::ScriptParam *parameter : parameters) {
		found.emplace_back(parameter->GetName().text(), parameter->GetType().text());
		EXPECT_TRUE(parameter->value.IsEmpty());
		EXPECT_EQ(parameter->get_refcount(), 1);
	}
	return found;
}

TEST(ExposedVariables, LinesOfTheFormNameValueType) {
	struct Case {
		const char *source;
		Exposed exposed;
	};
	// A line counts when it has exactly one equals sign and one arrow, even inside quotes, which
	// is why 'a=b' is dropped. Spaces around the name go, but a tab after it stays part of the
	// name. The type runs to the end of the line, so "int end" is taken whole.
	const Case cases[] = {
	    {"speed = 10 --> float", {{"speed", "float"}}},
	    {"  speed=10-->float", {{"speed", "float"}}},
	    {"if a == b then --> x", {}},
	    {"x = 1", {}},
	    {"x = 1 --> int --> float", {}},
	    {"x =", {}},
	    {"x = 1 -->", {}},
	    {"title = 'a=b' --> string", {}},
	    {"x\t= 1 --> int", {{"x\t", "int"}}},
	    {"-- x = 1 --> int", {{"-- x", "int"}}},
	    // Comments are skipped between lines; the first line starts at the first character.
	    {"n = 0\n// x = 1 --> int\ny = 2 --> int", {{"y", "int"}}},
	    {"n = 0\n/* x = 1 --> int\nz = 3 --> int */ y = 2 --> int", {{"y", "int"}}},
	    {"n = 0\n/* never closed\ny = 2 --> int", {}},
	    {"// x = 1 --> int", {{"// x", "int"}}},
	    {"a = 1 --> int\r\nb = 2 --> float\r\n", {{"a", "int"}, {"b", "float"}}},
	    {"a = 1 --> int\rb = 2 --> float", {{"a", "int"}, {"b", "float"}}},
	    {"\n\n\t a = 1 -->  vx::Vector3  \n", {{"a", "vx::Vector3"}}},
	    {"a = 1 --> \n", {{"a", ""}}},
	    {" = 1 --> int", {{"", "int"}}},
	    {"", {}},
	    {"=", {}},
	    {"-->", {}},
	    {"= = = -->", {}},
	    {"function f() x = 1 --> int end", {{"function f() x", "int end"}}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Parse(c.source), c.exposed) << c.source;
}

TEST(ExposedVariables, LocalVariablesAreNotExposedAndSaidSo) {
	vx::test::RecordedLog log;
	// The warning quotes the whole text before the equals sign, "local speed", while the line
	// after it is still parsed.
	EXPECT_EQ(Parse("local speed = 10 --> float\nsize = 2 --> int"), (Exposed{{"size", "int"}}));
	EXPECT_EQ(log.Take("warn"),
	          std::vector<std::string>{"warn|Can't expose variable local speed because it is declared as local"});
	EXPECT_EQ(Parse("locals = 1 --> int"), (Exposed{{"locals", "int"}})) << "only \"local \" counts";
}

TEST(ExposedVariables, ALongSourceIsReadInOnePass) {
	std::string source;
	// Mixes both line ends and puts a comment without an equals sign after each variable, so a
	// skipped or doubled line would shift the last index below.
	for (int i = 0; i < 10000; ++i)
		source += "v" + std::to_string(i) + " = " + std::to_string(i) + " --> int\r\n-- comment\n";
	core::ScriptParamList parameters;
	LuaSystem::ParseExposedVariables(string(source.c_str()), parameters);
	ASSERT_EQ(parameters.size(), 10000u);
	EXPECT_STREQ(parameters[9999]->GetName().text(), "v9999");
	EXPECT_STREQ(parameters[9999]->GetType().text(), "int");
}

} // namespace
} // namespace vx::script
