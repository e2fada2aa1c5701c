/*
 * Checks the conversion of parsed shader programs into a vertex and a pixel GLSL text for profiles
 * 0, 1 and 2. The helpers parse a source and convert it; the tests compare the texts with golden
 * files or search them for exact pieces. Converting also changes the program: stage variables are
 * appended to the global text of its variant. Tests that need unmixed output therefore parse the
 * source anew for each conversion.
 */
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/glsl_writer.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/shader_language/glsl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace vx::core;
using vx::string;
using vx::test::Text;

struct Texts {
	std::string vertex, pixel;
};

// Takes the program from the caller, who can then inspect what the conversion left in it. A failed
// conversion is recorded, but the texts are still returned.
Texts Convert(Shader &shader, int profile) {
	string vertex, pixel;
	EXPECT_TRUE(vx::egl::ConvertShaderToGLSL(shader, vertex, pixel, profile));
	return {Text(vertex), Text(pixel)};
}

// Parses into a fresh program each time, so no declarations of an earlier conversion are present.
// The name matters because it is written into the head comment of the GLSL.
Texts ConvertSource(const char *source, int profile, const char *name = "test") {
	vx::shared_ptr<Shader> shader(new Shader);
	shader->name = name;
	EXPECT_TRUE(shader->Parse(source));
	return Convert(*shader, profile);
}

// Set MORVANE_WRITE_GOLDEN=1 to rewrite the golden files after a deliberate change; review the diff.
TEST(GlslWriter, FixturesMatchTheirGoldenTextByteForByte) {
	// Only presence counts: the variable set to an empty value or to 0 turns writing on as well.
	const bool write = std::getenv("MORVANE_WRITE_GOLDEN") != nullptr;
	for (const std::string &fixture : vx::test::GlslFixtures()) {
		const std::string source = vx::test::ReadTextFile(vx::test::GlslFixtureFolder() + fixture + ".isl");
		for (int profile = 0; profile < 3; ++profile) {
			SCOPED_TRACE(fixture + " profile " + std::to_string(profile));
			const Texts texts = ConvertSource(source.c_str(), profile, (fixture + ".isl").c_str());
			for (int stage = 0; stage < 2; ++stage) {
				const std::string &text = stage == 0 ? texts.vertex : texts.pixel;
				const std::string path = vx::test::GoldenPath(fixture, profile, stage);
				if (write)
					std::ofstream(path, std::ios::binary) << text;
				// The temporary stream above is closed at the end of its statement, so in write
				// mode this reads back the text just written. A golden file that cannot be opened
				// reads as a "<missing" text and fails here.
				EXPECT_EQ(text, vx::test::ReadTextFile(path)) << path;
			}
		}
	}
}

TEST(GlslWriter, HeadOfEachStageAndProfile) {
	struct Case {
		int profile;
		const char *profile_name, *version;
	};
	for (const Case &c :
	     {Case{0, "OpenGL 2.1", "120"}, Case{1, "OpenGL 3.3", "330 core"}, Case{2, "OpenGL ES 2.0", "100"}}) {
		const Texts texts = ConvertSource("variant {}", c.profile, "@core/a.isl");
		// GLSL_API is the bare number: "330 core" gives "330", while "120" and "100" stay whole.
		const std::string api = std::string(c.version).substr(0, 3);
		for (int stage = 0; stage < 2; ++stage) {
			const std::string expected = std::string("/*\n\tConverted to GLSL from '@core/a.isl'\n\t") +
			                             (stage ? "Pixel" : "Vertex") + " shader using the " + c.profile_name +
			                             " profile.\n*/\n\n#version " + c.version + "\n\n#define GLSL_API " + api +
			                             "\n\n#define " + (stage ? "IS_PIXEL_SHADER" : "IS_VERTEX_SHADER") +
			                             "\n\n#define _mtx_mul(A, B) ((A)*(B))\n"
			                             "mat3 _mat4_to_mat3(mat4 m) { return mat3(m[0].xyz, m[1].xyz, m[2].xyz); }\n"
			                             "mat3 _build_mat3(vec3 a, vec3 b, vec3 c) { return mat3(a.x, a.y, a.z, b.x, "
			                             "b.y, b.z, c.x, c.y, c.z); }\n\n";
			const std::string &text = stage ? texts.pixel : texts.vertex;
			EXPECT_EQ(text.substr(0, expected.size()), expected);
			// No stage texts: an empty entry point.
			EXPECT_EQ(text.substr(text.size() - 16), "void main()\n{\n}\n");
		}
		// Only profile 1 declares its own colour output; in profile 0 the colour goes to
		// gl_FragColor, as the renames below show.
		EXPECT_EQ(texts.pixel.find("layout(location = 0) out vec4 _o_out_color;\n") != std::string::npos,
		          c.profile == 1);
		EXPECT_NE(texts.vertex.find(c.profile == 1 ? "\nin vec3 vPosition;\n" : "\nattribute vec3 vPosition;\n"),
		          std::string::npos);
		// Vertex attributes are declared in the vertex text alone, while the uniforms below appear
		// in both stages.
		EXPECT_EQ(texts.pixel.find("vPosition"), std::string::npos);
		for (const std::string *text : {&texts.vertex, &texts.pixel}) {
			EXPECT_NE(text->find("\nuniform mat4 vBoneMatrix[48];\n"), std::string::npos);
			EXPECT_NE(text->find("\nuniform mat4 vLightShadowMatrix[6];\n"), std::string::npos);
			EXPECT_NE(text->find("\nuniform sampler2DShadow vLightShadowMap;\n"), std::string::npos);
			EXPECT_NE(text->find("\nuniform vec3 vTerrainPatchSize;\n\n"), std::string::npos);
		}
	}
}

TEST(GlslWriter, StageVariablesJoinTheVariantGlobalText) {
	// v_uv is declared only by the vertex stage and c only by the pixel stage, yet both stages
	// must end up declaring both, because a stage variable leaves one stage and enters the other.
	const char *source = "variant { vertex { out { vec2 v_uv; } global %{int g;%} } pixel { in { vec4 c; } } }";
	struct Case {
		int profile;
		const char *vertex_global, *pixel_global;
	};
	// Profile 1 tells the sides apart with out and in; profile 0 writes varying on both.
	for (const Case &c :
	     {Case{1, "int g;\nout vec2 v_uv;\nout vec4 c;\n", "in vec2 v_uv;\nin vec4 c;\n"},
	      Case{0, "int g;\nvarying vec2 v_uv;\nvarying vec4 c;\n", "varying vec2 v_uv;\nvarying vec4 c;\n"}}) {
		vx::shared_ptr<Shader> shader(new Shader);
		ASSERT_TRUE(shader->Parse(source));
		const Texts texts = Convert(*shader, c.profile);
		// Read from the program, not from the output: the declarations now follow the author's
		// "int g;" in the variant itself.
		EXPECT_EQ(Text(shader->variants[0]->global[0]), c.vertex_global);
		EXPECT_EQ(Text(shader->variants[0]->global[1]), c.pixel_global);
		EXPECT_NE(texts.vertex.find(std::string("\n") + c.vertex_global + "\nvoid main()"), std::string::npos);
		// A second conversion declares them again.
		Convert(*shader, c.profile);
		// Looked for in the pixel stage, whose global text is nothing but declarations, so it
		// doubles as a whole. The vertex text begins with "int g;", which is not repeated.
		EXPECT_NE(Text(shader->variants[0]->global[1]).find(std::string(c.pixel_global) + c.pixel_global),
		          std::string::npos);
	}
	// A direction that is neither in nor out writes nothing.
	vx::shared_ptr<Shader> shader(new Shader);
	ASSERT_TRUE(shader->Parse("variant {}"));
	// Only the pixel direction is made odd; the vertex side keeps its default and is still
	// declared as out.
	shader->variants[0]->FindOrAddVariable("odd", ShaderFloat)->direction[1] = 7;
	Convert(*shader, 1);
	EXPECT_EQ(Text(shader->variants[0]->global[0]), "out float odd;\n");
	EXPECT_TRUE(shader->variants[0]->global[1].empty());
}

TEST(GlslWriter, Renames) {
	// Function names are replaced as whole words only, so texture2DLod and mytexture2D stay. The
	// type tex2D is replaced even inside a name: mytex2Dcoord becomes mysampler2Dcoord. A
	// placeholder with a letter or underscore glued to it, as in %out.color%x, is left as it
	// stands, and so is %position% in the pixel stage.
	const char *source = "in { tex2D mytex2Dcoord; texCube c; tex3D v; } variant { pixel { source %{"
	                     "a = texture2D(x) + texture2DLod(x) + shadow2D(y) + mytexture2D + texCube;\n"
	                     "b = %out.color%; c = %out.color%x; d = _%out.depth%; e = %position%;\n%} } }";
	const Texts modern = ConvertSource(source, 1);
	// Profile 1 turns both texture2D and shadow2D into texture.
	EXPECT_NE(modern.pixel.find("a = texture(x) + texture2DLod(x) + texture(y) + mytexture2D + samplerCube;\n"
	                            "b = _o_out_color; c = %out.color%x; d = _%out.depth%; e = %position%;\n}\n"),
	          std::string::npos);
	EXPECT_NE(modern.pixel.find("uniform sampler2D mysampler2Dcoord;\nuniform samplerCube c;\nuniform sampler3D v;\n"),
	          std::string::npos);
	const Texts legacy = ConvertSource(source, 0);
	// Profile 0 keeps the sampling functions; only the type name and the colour placeholder
	// change.
	EXPECT_NE(legacy.pixel.find("a = texture2D(x) + texture2DLod(x) + shadow2D(y) + mytexture2D + samplerCube;\n"
	                            "b = gl_FragColor;"),
	          std::string::npos);
}

TEST(GlslWriter, ProgramsWithoutVariantsAndUnknownProfiles) {
	vx::shared_ptr<Shader> shader(new Shader);
	ASSERT_TRUE(shader->Parse("in { float a; }"));
	const Texts texts = Convert(*shader, 1);
	// Without a variant there is still a complete text: the program's variables as uniforms and an
	// empty entry point. No variant is added to the program for it.
	EXPECT_NE(texts.vertex.find("uniform float a;\nvoid main()\n{\n}\n"), std::string::npos);
	EXPECT_EQ(shader->variants.size(), 0u);

	vx::test::RecordedLog log;
	string vertex, pixel;
	// The nearest values on either side of the valid range 0 to 2; each leaves the text empty and
	// logs one message.
	for (int profile : {-1, 3}) {
		EXPECT_FALSE(vx::egl::ConvertShaderToGLSL(*shader, vertex, pixel, profile));
		EXPECT_TRUE(vertex.empty());
	}
	EXPECT_EQ(log.Take().size(), 2u);
}

} // namespace
