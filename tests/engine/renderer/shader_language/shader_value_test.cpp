/*
 * Checks the value that a shader parameter carries: four 32-bit components that can be set and
 * read as float, int or unsigned, plus a path for textures. ParseShaderValue and
 * ShaderValueToString take the ShaderType as an argument, so one value can be handled under
 * different types and the caller has to pass the right one. The tests go from plain storage
 * through names, parsing and writing to a round trip of both. The last ones cover the packed
 * SamplerState bits and the enum's registration in a TypeRegistry.
 */
#include "engine/renderer/shader_language/shader_value.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vx::core;
using vx::string;
using vx::test::Text;

TEST(ShaderValue, ANewValueIsZeroWithoutPath) {
	ShaderValue value;
	EXPECT_EQ(value.GetUnsigned4(), (std::array<uint32_t, 4>{0, 0, 0, 0}));
	EXPECT_TRUE(value.GetPath().empty());
	value.SetFloat2(0.5f, -1);
	EXPECT_EQ(value.GetFloat2(), (std::array<float, 2>{0.5f, -1}));
	// Writes three components only, so the fourth still holds the zero it started with, and -1
	// reads back unsigned as 0xFFFFFFFF.
	value.SetInt3(-1, 2, 3);
	EXPECT_EQ(value.GetUnsigned(), 0xFFFFFFFFu);
	EXPECT_EQ(value.GetInt4(), (std::array<int32_t, 4>{-1, 2, 3, 0}));
}

TEST(ShaderValue, TypeNamesAndStageNames) {
	// The position in this list is the enum value: "vec3" at index 5 must be the name of type 5
	// and must be found as 5 again.
	const std::vector<std::string> keywords = {"none", "int",  "uint",  "float", "vec2",    "vec3",     "vec4",
	                                           "mat3", "mat4", "tex2D", "tex3D", "texCube", "texShadow"};
	for (uint32_t type = 0; type < keywords.size(); ++type) {
		EXPECT_EQ(Text(GetShaderTypeName(type)), keywords[type]);
		ShaderType found = ShaderNoType;
		EXPECT_TRUE(FindShaderType(keywords[type].data(), keywords[type].size(), found));
		EXPECT_EQ(found, type);
	}
	ShaderType found;
	// The lookup is case-sensitive and needs the whole keyword, so a mere prefix such as "vec"
	// does not match.
	EXPECT_FALSE(FindShaderType("Vec3", 4, found));
	EXPECT_FALSE(FindShaderType("vec", 3, found));
	// 13 is one past the last type; the name is then empty, and nothing is read beyond the table.
	EXPECT_EQ(Text(GetShaderTypeName(13)), "");
	EXPECT_EQ(Text(GetShaderStageName(0)), "Vertex");
	EXPECT_EQ(Text(GetShaderStageName(1)), "Pixel");
}

struct ReadCase {
	const char *text;
	ShaderType type;
	bool ok;
	// A 9 marks a component that parsing must leave untouched, because the test fills the value
	// with nines first.
	std::array<float, 4> floats; // compared for float and vector types
	int32_t integer;             // compared for int and uint
};

// Vector text needs the exact lowercase keyword, an immediately following parenthesis and the
// right number of components, or the call fails and changes nothing. Scalars are lenient: reading
// stops at the first character that does not fit, and no digits at all give 0. A comma counts as a
// decimal point for a lone float, so "0,5" is 0.5, while inside vec4(1,2,3,4) it separates
// components. Empty text succeeds and leaves the value as it was.
TEST(ShaderValue, ReadsTheTextFormOfEachType) {
	const ReadCase cases[] = {
	    {"vec3(1, 2, 3)", ShaderVector3, true, {1, 2, 3, 9}, 0},
	    {"vec3(1, 2, 3)", ShaderVector4, false, {9, 9, 9, 9}, 0},
	    {"vec3(1, 2, 3)", ShaderFloat, true, {0, 9, 9, 9}, 0},
	    {"vec3(1, 2)", ShaderVector3, false, {9, 9, 9, 9}, 0},
	    {"vec3(1, 2, 3, 4)", ShaderVector3, false, {9, 9, 9, 9}, 0},
	    {"vec4 (1, 2, 3, 4)", ShaderVector4, false, {9, 9, 9, 9}, 0},
	    {"Vec2(1, 2)", ShaderVector2, false, {9, 9, 9, 9}, 0},
	    {"vec2(1, 2", ShaderVector2, false, {9, 9, 9, 9}, 0},
	    {"vec2(\t0.5 ,\n -1e2 )", ShaderVector2, true, {0.5f, -100, 9, 9}, 0},
	    {"vec4(1,2,3,4)", ShaderVector4, true, {1, 2, 3, 4}, 0},
	    {"vec2(,)", ShaderVector2, true, {0, 0, 9, 9}, 0},
	    {"0,5", ShaderFloat, true, {0.5f, 9, 9, 9}, 0},
	    {"-1.25e1x", ShaderFloat, true, {-12.5f, 9, 9, 9}, 0},
	    {"1e", ShaderFloat, true, {1, 9, 9, 9}, 0},
	    {"1e999", ShaderFloat, true, {HUGE_VALF, 9, 9, 9}, 0},
	    {"-", ShaderFloat, true, {0, 9, 9, 9}, 0},
	    {"0,5", ShaderInt, true, {}, 0},
	    {"12abc", ShaderInt, true, {}, 12},
	    {"-42", ShaderUInt, true, {}, -42},
	    {"abc", ShaderInt, true, {}, 0},
	    {"4294967295", ShaderUInt, true, {}, -1},
	    // Wraps at 32 bits instead of overflowing.
	    {"99999999999999999999", ShaderInt, true, {}, 1661992959},
	    {"", ShaderVector4, true, {9, 9, 9, 9}, 0},
	    {"anything", ShaderNoType, true, {9, 9, 9, 9}, 0},
	};
	for (const ReadCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " as " + Text(GetShaderTypeName(c.type)));
		ShaderValue value;
		value.SetFloat4(9, 9, 9, 9);
		EXPECT_EQ(ParseShaderValue(string(c.text), value, c.type, false), c.ok);
		// Integer rows leave their floats empty, so only the first component is compared, as a
		// signed number; -42 read as uint therefore still shows as -42.
		if (c.type == ShaderInt || c.type == ShaderUInt)
			EXPECT_EQ(value.GetInt(), c.integer);
		else
			EXPECT_EQ(value.GetFloat4(), c.floats);
	}
}

TEST(ShaderValue, TexturePathsAreQuotedUnlessRaw) {
	for (ShaderType type : {ShaderTexture2D, ShaderTexture3D, ShaderTextureCube, ShaderTextureShadow}) {
		ShaderValue value;
		EXPECT_TRUE(ParseShaderValue(string("\"@core/a b.png\""), value, type, false));
		EXPECT_EQ(Text(value.GetPath()), "@core/a b.png");
		EXPECT_EQ(Text(ShaderValueToString(value, type, false)), "\"@core/a b.png\"");
		EXPECT_EQ(Text(ShaderValueToString(value, type, true)), "@core/a b.png");
		// Without the raw flag both quotes are required. The lone quote checks that one character
		// is not taken as the opening and the closing quote at once.
		for (const char *bad : {"a.png", "\"a.png", "a.png\"", "\""}) {
			ShaderValue kept;
			kept.SetPath("kept");
			EXPECT_FALSE(ParseShaderValue(string(bad), kept, type, false)) << bad;
			EXPECT_EQ(Text(kept.GetPath()), "kept");
		}
		// In raw form the text is the path as it stands, so quotes and whatever follows them are
		// kept.
		EXPECT_TRUE(ParseShaderValue(string("\"x\" y"), value, type, true));
		EXPECT_EQ(Text(value.GetPath()), "\"x\" y");
	}
}

TEST(ShaderValue, MatricesHaveNoValueForm) {
	// Must exist before the calls below, since it collects the warnings they cause.
	vx::test::RecordedLog log;
	for (ShaderType type : {ShaderMatrix3, ShaderMatrix4}) {
		ShaderValue value;
		EXPECT_FALSE(ParseShaderValue(string("mat4(1)"), value, type, false));
		EXPECT_EQ(Text(ShaderValueToString(value, type, false)), "");
	}
	// Two entries for four calls: parsing warns once per type, while writing a matrix gives empty
	// text silently. The warning names the requested type, mat3, even though the text said mat4.
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"warn|Parsing shader value of type mat3 is not implemented",
	                                                "warn|Parsing shader value of type mat4 is not implemented"}));
}

// The floats have few enough decimals to survive printing, four places in vectors and six for a
// lone float. Components beyond the type are zero in the table, so they match those of the fresh
// value that is read into.
TEST(ShaderValue, WritesTextThatReadsBack) {
	struct Case {
		ShaderType type;
		std::array<float, 4> floats;
		int32_t integer;
		const char *text;
	};
	const Case cases[] = {
	    {ShaderFloat, {0.5f}, 0, "0.500000"},
	    {ShaderVector2, {0.5f, 1}, 0, "vec2(0.5000, 1.0000)"},
	    {ShaderVector3, {0.5f, 1, 0}, 0, "vec3(0.5000, 1.0000, 0.0000)"},
	    {ShaderVector4, {-1, 2, 3.25f, 4}, 0, "vec4(-1.0000, 2.0000, 3.2500, 4.0000)"},
	    {ShaderInt, {}, -7, "-7"},
	    {ShaderUInt, {}, int32_t(0x80000001u), "-2147483647"},
	    {ShaderNoType, {}, 0, ""},
	};
	for (const Case &c : cases) {
		ShaderValue value;
		if (c.type == ShaderInt || c.type == ShaderUInt)
			value.SetInt(c.integer);
		else
			value.SetFloat4(c.floats[0], c.floats[1], c.floats[2], c.floats[3]);
		// An unsigned value is written as signed: 0x80000001 becomes "-2147483647", and reading
		// that text gives the same 32 bits again.
		const string text = ShaderValueToString(value, c.type, false);
		EXPECT_EQ(Text(text), c.text);
		ShaderValue back;
		EXPECT_TRUE(ParseShaderValue(text, back, c.type, false));
		if (c.type != ShaderNoType) {
			EXPECT_EQ(back.GetUnsigned4(), value.GetUnsigned4()) << c.text;
		}
	}
}

TEST(SamplerState, DefaultsAndComparisonIgnoreTheFreeBits) {
	SamplerState state;
	EXPECT_EQ(state.bits, 0x1100);
	EXPECT_EQ(state.GetMinFilter(), 1u);
	EXPECT_EQ(state.GetMagFilter(), 1u);
	SamplerState other = state;
	// These two bits take no part in the comparison, so setting them must not make two samplers
	// differ.
	other.bits |= 0xC0;
	EXPECT_TRUE(state.SamplesLike(other));
	other.SetWrapW(SamplerState::Repeat);
	EXPECT_FALSE(state.SamplesLike(other));
	// Starts again from the defaults; otherwise the changed W wrap would already make the two
	// differ and hide the effect of the filter.
	other = state;
	other.SetMagFilter(SamplerState::Anisotropic);
	EXPECT_FALSE(state.SamplesLike(other));
	// Only bit 13 differs from the default 0x1100, so setting the magnification filter left the
	// other fields alone.
	EXPECT_EQ(other.bits, 0x3100);
}

} // namespace

#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"

namespace {

TEST(ShaderType, RegisteredWithItsThirteenKeywords) {
	vx::TypeRegistry registry;
	vx::core::RegisterShaderTypes(registry);
	vx::Type *type = registry.GetType("vx::core::ShaderType");
	ASSERT_NE(type, nullptr);
	EXPECT_TRUE(type->IsEnum());
	// The count catches surplus entries, which the loop below would not notice because it only
	// looks up names it already knows.
	EXPECT_EQ(type->GetValues().size(), 13u);
	for (uint32_t i = 0; i < vx::core::ShaderTypeCount; ++i) {
		// Looks up by the name the shader code itself uses, so the registered spelling and the
		// keyword cannot drift apart.
		const auto found = type->GetValues().find(vx::core::GetShaderTypeName(i));
		ASSERT_TRUE(found != type->GetValues().end()) << i;
		EXPECT_EQ(found->value, i);
	}
}

} // namespace
