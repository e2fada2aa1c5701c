/*
 * Checks how shader source text becomes a program, mostly with tables of cases. The fixture
 * installs a filesystem held in memory, so include lines have files to find, and records the log.
 * Check parses one source into a fresh program and compares the result, a text dump of the whole
 * program and the messages. Because dumps are compared whole, a case also pins down what must not
 * have changed.
 */
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/renderer/shader_language/core_shader.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vx::core;
using vx::test::Text;
using Lines = std::vector<std::string>;

// The whole program as text: surface and threshold, variables, then variants with their stages.
std::string Dump(const Shader &shader) {
	char head[64];
	std::snprintf(head, sizeof(head), "surface %04X threshold %u\n", shader.surface, shader.alpha_threshold);
	std::string out = head;
	for (const ShaderVariable *v : shader.variables->variables) {
		char sampler[16];
		std::snprintf(sampler, sizeof(sampler), "%04X", v->sampler.bits);
		// A missing default prints as null, which differs from a default without text: in the
		// matrix case, mat4 gives "value=null" and mat3 just "value=".
		out += "var " + Text(GetShaderTypeName(v->type)) + " " + Text(v->name) + " hint=" + Text(v->hint) +
		       " sampler=" + sampler +
		       " value=" + (v->value ? Text(ShaderValueToString(*v->value, v->type, false)) : "null") + "\n";
	}
	for (const ShaderVariant *variant : shader.variants) {
		out += "variant\n";
		// A stage with neither global nor source text prints nothing, so a bare "variant" line can
		// also stand for a variant whose stages were dropped or empty.
		for (int stage = 0; stage < 2; ++stage)
			if (!variant->global[stage].empty() || !variant->source[stage].empty())
				out += " " + Text(GetShaderStageName(stage)) + " global[" + Text(variant->global[stage]) + "] source[" +
				       Text(variant->source[stage]) + "]\n";
		// Two digits, vertex then pixel, with 0 for in and 1 for out: "10" leaves the vertex stage
		// and enters the pixel stage.
		for (const ShaderStageVariable *s : variant->variables)
			out += " stage " + Text(GetShaderTypeName(s->type)) + " " + Text(s->name) + " " +
			       std::to_string(s->direction[0]) + std::to_string(s->direction[1]) + "\n";
	}
	return out;
}

// One source with everything it must lead to. The dump is given for failing sources as well, since
// a failed parse may leave earlier blocks applied. Log lines consist of the level, a bar and the
// message.
struct Case {
	const char *name;
	const char *source;
	bool ok;
	std::string dump;
	Lines log;
};

// The dump of a program in which nothing was set; most cases append their own lines to it.
const std::string plain = "surface C000 threshold 128\n";

class ShaderParser : public ::testing::Test {
protected:
	void SetUp() override {
		// The driver has to be mounted first, as both files are saved through the filesystem into
		// it.
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		Put("inc/common.i", "float common() { return 1.0; }\n");
		Put("@core/shader/lib.i", "// lib\n");
	}
	// The global pointer refers to a member of this fixture, so it is cleared before the fixture
	// is destroyed.
	void TearDown() override { vx::SetFilesystem(nullptr); }
	// A failed assertion leaves only this helper: the failure is recorded and the calling test
	// goes on.
	void Put(const char *path, const std::string &bytes) {
		ASSERT_TRUE(filesystem.FileSave(vx::string(path), bytes.data(), bytes.size()));
	}

	void Check(const Case &c) {
		SCOPED_TRACE(c.name);
		vx::shared_ptr<Shader> shader(new Shader);
		EXPECT_EQ(shader->Parse(c.source), c.ok);
		EXPECT_EQ(Dump(*shader), c.dump);
		// Take also empties the record, so the messages of one case cannot count for the next.
		EXPECT_EQ(log.Take(), c.log);
	}

	vx::test::RecordedLog log;
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory{new vx::io::Memory};
};

// Two kinds of body appear here: braced ones and raw ones between %{ and %}. Top-level text is
// split into scopes before any block is applied, so the stray "oops" in the last case also
// discards the valid surface and in blocks before it.
TEST_F(ShaderParser, ScopesAndTheirErrors) {
	// An enclosing braced scope counts every brace, also those in raw text and comments. With
	// "source %{ // { " four braces open and three close, so variant never ends and the parse
	// fails. In "source %{ x } } }" three open and three close: variant is complete, only source
	// lacks its %}, and the parse succeeds with an error in the log.
	const Case cases[] = {
	    {"empty text", "", true, plain, {}},
	    {"only comments", " // x\n /* y */ ", true, plain, {}},
	    {"empty variant", "variant {}", true, plain + "variant\n", {}},
	    {"empty raw variant", "variant %{%}", true, plain + "variant\n", {}},
	    {"unknown blocks are ignored", "material { a { } } variant {}", true, plain + "variant\n", {}},
	    {"stray text fails without message", "variant {} stray", false, plain, {}},
	    {"name glued to its brace", "variant{}", false, plain, {}},
	    {"missing ] after a scope name",
	     "variant [a:b {}",
	     false,
	     plain,
	     {"error|Missing ']' in scope variant parameters block declaration.\n"}},
	    {"parameters are read", "variant [a:b, c] {}", true, plain + "variant\n", {}},
	    {"unterminated braced body",
	     "variant { vertex { }",
	     false,
	     plain,
	     {"error|Expected '}' or '%}' while looking for the end of scope 'variant'"}},
	    {"unterminated raw body",
	     "variant { vertex { source %{ x } } }",
	     true,
	     plain + "variant\n",
	     {"error|Expected '}' or '%}' while looking for the end of scope 'source'"}},
	    {"braces in a raw comment count for the enclosing scope",
	     "variant { vertex { source %{ // { \n%} } }",
	     false,
	     plain,
	     {"error|Expected '}' or '%}' while looking for the end of scope 'variant'"}},
	    {"balanced braces in raw text",
	     "variant { vertex { source %{ if (a) { b(); }\n%} } }",
	     true,
	     plain + "variant\n Vertex global[] source[ if (a) { b(); }\n]\n",
	     {}},
	    {"a braced source loses line breaks and tabs",
	     "variant { pixel { source { a = 1;\n\tb = 2;\r\n } } }",
	     true,
	     plain + "variant\n Pixel global[] source[a = 1;b = 2;]\n",
	     {}},
	    {"blocks before a failing scope are not applied",
	     "surface { blend: alpha } in { float a = 1; } oops",
	     false,
	     plain,
	     {}},
	};
	for (const Case &c : cases)
		Check(c);
}

// Variables of in blocks are appended without looking for an equal name, unlike stage variables,
// which keep the first record. An error inside an in block drops all of its variables, even those
// before the error, and stops the parse; blocks applied earlier stay, as the surface value C100 in
// the last case shows.
TEST_F(ShaderParser, VariablesOfInBlocks) {
	// In the sampler word the first digit is max-filter, the second min-filter, and the last holds
	// both wraps. So 0304 reads as nearest 0, anisotropic 3, and wrap-v repeat 4; the unknown
	// "other" has put wrap-u back to 0 after mirror. Line breaks and tabs vanish before the block
	// is cut at its semicolons: "float\ta" becomes one word and declares nothing, and a line
	// comment reaches to the next semicolon. A bracket in a comment does not end a default, though
	// the number after that comment still reads as 0.
	const Case cases[] = {
	    {"float default",
	     "in { float u_time = 0.5; }",
	     true,
	     plain + "var float u_time hint= sampler=1100 value=0.500000\n",
	     {}},
	    {"texture hints",
	     "in { tex2D u_tex = \"a.png\" [wrap: repeat, filter: trilinear]; }",
	     true,
	     plain + "var tex2D u_tex hint= sampler=2205 value=\"a.png\"\n",
	     {}},
	    {"colour hint",
	     "in { vec4 u_color = vec4(1, 0.5, 0, 1) [hint: color]; }",
	     true,
	     plain + "var vec4 u_color hint=color sampler=1100 value=vec4(1.0000, 0.5000, 0.0000, 1.0000)\n",
	     {}},
	    {"sampler hints on a non-texture are ignored",
	     "in { float f [wrap: repeat, filter: nearest, hint: h]; }",
	     true,
	     plain + "var float f hint=h sampler=1100 value=0.000000\n",
	     {}},
	    {"separate wraps and filters, last wins",
	     "in { texCube c [wrap-u: mirror, wrap-v: repeat, min-filter: anisotropic, max-filter: nearest, wrap-u: "
	     "other]; }",
	     true,
	     plain + "var texCube c hint= sampler=0304 value=\"\"\n",
	     {}},
	    {"a texture without quotes has no default",
	     "in { tex2D t = a.png; }",
	     true,
	     plain + "var tex2D t hint= sampler=1100 value=null\n",
	     {}},
	    {"a matrix default warns",
	     "in { mat4 m = mat4(1); mat3 n; }",
	     true,
	     plain + "var mat4 m hint= sampler=1100 value=null\nvar mat3 n hint= sampler=1100 value=\n",
	     {"warn|Parsing shader value of type mat4 is not implemented"}},
	    {"unknown types and none are skipped silently",
	     "in { color c; none n; float f; }",
	     true,
	     plain + "var float f hint= sampler=1100 value=0.000000\n",
	     {}},
	    {"a bracket glued to the name joins it",
	     "in { float f[hint: x]; }",
	     true,
	     plain + "var float f[hint hint= sampler=1100 value=0.000000\n",
	     {}},
	    {"same name twice gives two variables",
	     "in { int a = 3; } in { uint a = 4; }",
	     true,
	     plain + "var int a hint= sampler=1100 value=3\nvar uint a hint= sampler=1100 value=4\n",
	     {}},
	    {"a line comment hides the rest of its piece only",
	     "in { float a; // float b;\n float c; }",
	     true,
	     plain + "var float a hint= sampler=1100 value=0.000000\nvar float c hint= sampler=1100 value=0.000000\n",
	     {}},
	    {"a tab alone joins words", "in { float\ta; }", true, plain, {}},
	    {"a default ends at the first bracket outside comments",
	     "in { float a = /* [ */ 2 [hint: x]; }",
	     true,
	     plain + "var float a hint=x sampler=1100 value=0.000000\n",
	     {}},
	    {"missing ] after a variable fails the whole in block",
	     "surface { blend: alpha } in { float a; float b [hint: x; } variant {}",
	     false,
	     "surface C100 threshold 128\n",
	     {"error|Missing ')' in variable b parameters block declaration"}},
	};
	for (const Case &c : cases)
		Check(c);
}

// Switches accept true and false in any case as well as 1 and 0; another word such as "yes" leaves
// the flag alone. The threshold is scaled to 255, cut to a whole number and kept within 0 to 255:
// 0.5 gives 127.5 and so 127, 2 gives 255, -1 gives 0.
TEST_F(ShaderParser, SurfaceKeys) {
	// Entries are separated by commas only. Two lines without one run together into a single entry
	// whose value matches nothing, so neither key takes effect. In 3E03 both shadow bits of the
	// default C000 are gone.
	const Case cases[] = {
	    {"alpha blending", "surface { blend: alpha }", true, "surface C100 threshold 128\n", {}},
	    {"every key away from its default",
	     "surface { blend: additive, z-write: false, z-test: FALSE, alpha-test: True, double-sided: 1,"
	     " cast-shadow: 0, receive-shadow: false, skinned: TRUE, terrain: true, alpha-threshold: 0.5 }",
	     true,
	     "surface 3E03 threshold 127\n",
	     {}},
	    {"defaults change nothing",
	     "surface { z-write: true, cast-shadow: true, skinned: false, blend: none }",
	     true,
	     plain,
	     {}},
	    {"threshold above 1", "surface { alpha-threshold: 2 }", true, "surface C000 threshold 255\n", {}},
	    {"negative threshold", "surface { alpha-threshold: -1 }", true, "surface C000 threshold 0\n", {}},
	    {"two lines without a comma set neither", "surface {\n blend: alpha\n double-sided: true\n}", true, plain, {}},
	    {"other values change nothing", "surface { double-sided: yes }", true, plain, {}},
	};
	for (const Case &c : cases)
		Check(c);
}

// Errors inside a stage are milder than those in an in block: the broken out block is lost with
// its valid "a", but the global text and the variant stay and the parse succeeds. A type that
// cannot be used for a stage variable is skipped with a warning, where an in block skips it
// silently.
TEST_F(ShaderParser, VariantsAndStages) {
	// A stage given twice is merged: the later source text replaces the earlier one, while its
	// variables are added. Each line of raw text is closed with one line feed, whether it ended in
	// \r\n, \r, \n or at the %}, so "%{1%}" is stored as "1\n".
	const Case cases[] = {
	    {"a vertex out reaches the pixel stage",
	     "variant { vertex { out { vec2 v_uv; } source %{ x %} } pixel { source %{ y %} } }",
	     true,
	     plain + "variant\n Vertex global[] source[ x \n]\n Pixel global[] source[ y \n]\n stage vec2 v_uv 10\n",
	     {}},
	    {"in and out per stage, first type kept",
	     "variant { vertex { in { vec4 a; } out { vec3 b; } } pixel { in { vec3 b = vec3(1,2,3) [hint: x]; } out { "
	     "vec4 a; } } }",
	     true,
	     plain + "variant\n stage vec4 a 01\n stage vec3 b 10\n",
	     {}},
	    {"int accepted, none warned",
	     "variant { vertex { in { int i; none n; } } pixel { out { color c; } } }",
	     true,
	     plain + "variant\n stage int i 00\n",
	     {"warn|Ignoring in declaration for 'n' in stage Vertex",
	      "warn|Ignoring out declaration for 'c' in stage Pixel"}},
	    {"a broken stage block is dropped, the variant stays",
	     "variant { vertex { out { vec2 a; vec2 b [x; } global %{g%} } }",
	     true,
	     plain + "variant\n Vertex global[g\n] source[]\n",
	     {"error|Missing ')' in variable b parameters block declaration"}},
	    {"other children are ignored; a stage twice adds",
	     "variant { geometry { source %{ z %} } vertex { source %{a%} } vertex { source %{b%} out { float f; } } }",
	     true,
	     plain + "variant\n Vertex global[] source[b\n]\n stage float f 10\n",
	     {}},
	    {"variants in order",
	     "variant { pixel { global %{1%} } } variant { pixel { global %{2%} } }",
	     true,
	     plain + "variant\n Pixel global[1\n] source[]\nvariant\n Pixel global[2\n] source[]\n",
	     {}},
	    {"raw lines end with one line feed each",
	     "variant { vertex { source %{a\r\nb\rc\n%} } }",
	     true,
	     plain + "variant\n Vertex global[] source[a\nb\nc\n]\n",
	     {}},
	};
	for (const Case &c : cases)
		Check(c);
}

TEST_F(ShaderParser, IncludesAreExpandedOnce) {
	// Holds an include line itself, to show that inserted text is copied as it is and not expanded
	// a second time.
	Put("nested.i", "#include \"inc/common.i\"\n");
	// An include line is replaced as a whole by the file's bytes: the indent before it and the "x"
	// behind the closing quote both disappear. The line feed at the start of most results is the
	// rest of the line on which %{ stands.
	const Case cases[] = {
	    {"indented include",
	     "variant { vertex { global %{\n  #include \"inc/common.i\"\nvoid f();\n%} } }",
	     true,
	     plain + "variant\n Vertex global[\nfloat common() { return 1.0; }\nvoid f();\n] source[]\n",
	     {}},
	    {"first-column include, mount prefix",
	     "variant { vertex { global %{\n#include \"@core/shader/lib.i\"x\n%} } }",
	     true,
	     plain + "variant\n Vertex global[\n// lib\n] source[]\n",
	     {}},
	    {"missing file inserts nothing and logs nothing",
	     "variant { vertex { global %{\n #include \"none.i\"\n%} } }",
	     true,
	     plain + "variant\n Vertex global[\n] source[]\n",
	     {}},
	    {"no closing quote copies the line",
	     "variant { vertex { global %{\n #include \"inc/common.i\n%} } }",
	     true,
	     plain + "variant\n Vertex global[\n #include \"inc/common.i\n] source[]\n",
	     {}},
	    {"included text is not scanned again",
	     "variant { vertex { global %{ \n #include \"nested.i\"\n%} } }",
	     true,
	     plain + "variant\n Vertex global[ \n#include \"inc/common.i\"\n] source[]\n",
	     {}},
	};
	for (const Case &c : cases)
		Check(c);
}

// Parsing does not reset the program: variables and variants of the second text go behind those of
// the first, and the terrain flag is added to the default surface, C000 to C002.
TEST_F(ShaderParser, ContentIsAddedToWhatTheProgramHolds) {
	vx::shared_ptr<Shader> shader(new Shader);
	ASSERT_TRUE(shader->Parse("in { float a; } variant {}"));
	ASSERT_TRUE(shader->Parse("in { float b; } variant {} surface { terrain: true }"));
	EXPECT_EQ(Dump(*shader), "surface C002 threshold 128\nvar float a hint= sampler=1100 value=0.000000\n"
	                         "var float b hint= sampler=1100 value=0.000000\nvariant\nvariant\n");
	// Null text counts as success, as the empty text does in the scope cases.
	EXPECT_TRUE(shader->Parse(nullptr));
}

TEST_F(ShaderParser, DeepNestingIsBoundedAndUnbalancedInputEnds) {
	// Far deeper than any stack allows without the bound.
	std::string deep;
	for (int i = 0; i < 200000; ++i)
		deep += "a {";
	for (int i = 0; i < 200000; ++i)
		deep += "}";
	vx::shared_ptr<Shader> shader(new Shader);
	// Succeeds despite the error: unknown scopes are ignored, and passing the depth limit only
	// ends the descent.
	EXPECT_TRUE(shader->Parse(deep.c_str()));
	// Exactly one message for 200000 levels; the limit is not reported again for the levels below
	// it.
	EXPECT_EQ(log.Take(), Lines{"error|Shader scope 'a' is nested deeper than 64 levels"});

	// Input that never closes what it opens must still come to an end and fail. The program is
	// reused here because only the results and messages matter.
	const std::string open(100000, '{');
	EXPECT_FALSE(shader->Parse(("variant " + open).c_str()));
	EXPECT_EQ(log.Take().size(), 1u);
	EXPECT_FALSE(shader->Parse(std::string(100000, '[').c_str()));
	// The parameter list of "a" never meets its closing bracket, so the in block fails, and the
	// parse with it.
	EXPECT_TRUE(shader->Parse(("in { float a [" + std::string(1000, '[') + " ; }").c_str()) == false);
}

} // namespace
