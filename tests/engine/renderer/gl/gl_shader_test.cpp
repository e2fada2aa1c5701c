/*
 * Checks how the GL renderer compiles shaders, finds uniform locations, uploads values and assigns
 * textures to units, mostly by reading the result back from GL. The uniform tests share one path:
 * CompileSource parses a program, converts it to GLSL and compiles it, SetShader makes it current,
 * a handle is fetched, a value is uploaded, and glGetUniform returns what the program holds.
 * Handles are looked up in the current shader, so SetShader has to come before any lookup or
 * upload. Texture tests bind through the renderer and then ask the texture object for its
 * parameters. The listing and light fade tests call free functions and need no renderer.
 */
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"
#include "engine/renderer/shader_language/core_shader.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/shader_language/glsl_fixtures.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace vx;
using test::OpenRenderer;
using test::Text;
using Lines = std::vector<std::string>;

// The log lines above debug level.
Lines Problems(const Lines &lines) {
	// Searching backwards from position 0 can match only at the start of the line, so this is a
	// prefix test: a message that merely contains "debug|" further on is kept.
	Lines out;
	for (const std::string &line : lines)
		if (line.rfind("debug|", 0) != 0)
			out.push_back(line);
	return out;
}

// The cast is unchecked, so pass only shaders that came from the GL renderer's NewShader. It gives
// the tests access to the program name, the location tables and the value array.
egl::Shader *Gl(gpu::Shader *shader) { return static_cast<egl::Shader *>(shader); }

GLint CurrentProgram() {
	// Starts at -1 so that a query that wrote nothing cannot be mistaken for 0, which is GL's
	// answer when no program is current.
	GLint program = -1;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	return program;
}

// A parsed program compiled with the renderer's own profile.
struct Compiled {
	// The GL shader ends up holding the same variables object as this parsed program, not a copy;
	// the location test compares the two pointers.
	shared_ptr<core::Shader> core{new core::Shader};
	shared_ptr<gpu::Shader> gpu;
	// The result of Compile. Tests that need a working program assert it before they go on, while
	// the failure test expects it to be false.
	bool ok = false;
};

// Runs the whole chain from source text to GL program. The parse and conversion checks are EXPECT
// because gtest's ASSERT macros return without a value and so cannot be used in a function that
// returns one; a failure is recorded and the caller then decides by the ok field. The name reaches
// the log, where the failure test looks for it.
Compiled CompileSource(egl::Renderer &renderer, const char *source, const char *name = "test") {
	Compiled out;
	out.core->name = name;
	EXPECT_TRUE(out.core->Parse(source));
	string vertex, pixel;
	EXPECT_TRUE(renderer.ConvertShader(*out.core, vertex, pixel));
	out.gpu = renderer.NewShader(string(name));
	out.ok = renderer.GetShaderCompiler()->Compile(out.gpu, out.core->variables, vertex.c_str(), pixel.c_str());
	// As the loading chain does: only a ready shader reports itself usable when set.
	if (out.ok)
		out.gpu->SetReady();
	return out;
}

// A bare texture made here, so that the unit cache can be watched on its own.
class TestTexture : public gpu::Texture {
public:
	// Creates the object with raw GL calls and one 1x1 level without pixel data, since only its
	// name and parameters matter. The bind goes straight to the active unit, and the renderer is
	// not told. A current GL context is required, also when the object is destroyed.
	TestTexture(GLenum target, bool mipmaps) : gpu::Texture(string("test")), target(target) {
		glGenTextures(1, &name);
		glBindTexture(target, name);
		if (target == GL_TEXTURE_3D) {
			depth = 1;
			glTexImage3D(target, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
		} else {
			glTexImage2D(target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
		}
		// Only the flag is set; no further levels are uploaded. That is enough here, because the
		// tests read back the chosen filter and never draw with the texture.
		if (mipmaps)
			flags |= FlagMipmaps;
		width = height = 1;
	}
	~TestTexture() override { glDeleteTextures(1, &name); }
	uint32_t GetNativeHandle() const override { return name; }
	// Reads a parameter from the texture object itself. GL keeps filter and wrap state with the
	// object, so it does not matter which unit this bind lands on, though it does replace whatever
	// that unit held for this target.
	GLint Parameter(GLenum parameter) const {
		glBindTexture(target, name);
		GLint value = 0;
		glGetTexParameteriv(target, parameter, &value);
		return value;
	}
	// The float form is needed for anisotropy, which GL defines as a float parameter.
	float ParameterF(GLenum parameter) const {
		glBindTexture(target, name);
		GLfloat value = 0;
		glGetTexParameterfv(target, parameter, &value);
		return value;
	}

	// Public so that a test can set it to 0 and present a texture without a GL object. The
	// destructor then passes 0 to glDeleteTextures, which ignores it.
	GLuint name = 0;
	GLenum target;
};

TEST_F(OpenRenderer, GoldenTextsOfTheDesktopProfilesCompileAndLink) {
	// Profile 2 (GLSL ES 1.00) lacks a default float precision and the shadow sampler: its golden
	// text is checked as text only. GLSL 1.20 on Mesa requires a vertex stage to write
	// gl_Position, so the empty program of profile 0 compiles but does not link.
	test::RecordedLog log;
	for (const std::string &fixture : test::GlslFixtures())
		for (int profile : {0, 1}) {
			SCOPED_TRACE(fixture + " profile " + std::to_string(profile));
			const std::string vertex = test::ReadTextFile(test::GoldenPath(fixture, profile, 0, "/../shader_language"));
			const std::string pixel = test::ReadTextFile(test::GoldenPath(fixture, profile, 1, "/../shader_language"));
			shared_ptr<gpu::Shader> shader(renderer->NewShader(string(fixture.c_str())));
			// The one expected failure among the pairs. Under profile 1 the same empty fixture has
			// to link.
			const bool links = !(fixture == "empty" && profile == 0);
			EXPECT_EQ(renderer->GetShaderCompiler()->Compile(shader, nullptr, vertex.c_str(), pixel.c_str()), links);
			EXPECT_EQ(Gl(shader)->program != 0, links);
			// Released before the log is taken, so that anything logged while the shader goes away
			// counts against this fixture and not the next one.
			shader.reset();
			// Take is called in each round, so the comparison covers one fixture and profile. The
			// empty program logs a link error only, with no compilation error before it, which
			// shows that its stages did compile.
			EXPECT_EQ(Problems(log.Take()), links ? Lines{} : Lines{"error|GLSL shader 'empty' link error"});
		}
}

TEST_F(OpenRenderer, CompilationLooksUpLocationsWithoutChangingTheCurrentProgram) {
	const Compiled other = CompileSource(
	    *renderer, test::ReadTextFile(test::GlslFixtureFolder("/../shader_language") + "varying.isl").c_str());
	ASSERT_TRUE(other.ok);
	// Another program is made current first. Without it, a compilation that left program 0 bound
	// would look the same as one that left the state alone.
	renderer->SetShader(other.gpu);
	const GLint current = CurrentProgram();

	const Compiled triangle = CompileSource(
	    *renderer, test::ReadTextFile(test::GlslFixtureFolder("/../shader_language") + "triangle.isl").c_str());
	ASSERT_TRUE(triangle.ok);
	EXPECT_EQ(CurrentProgram(), current);
	EXPECT_EQ(renderer->GetShader(), other.gpu.get());

	egl::Shader *s = Gl(triangle.gpu);
	EXPECT_EQ(s->input_locations[0], 0); // vPosition, the only input used
	for (int i = 1; i < 17; ++i)
		EXPECT_EQ(s->input_locations[i], -1) << i;
	EXPECT_EQ(s->builtin_locations[egl::BuiltinClock], -1);
	// The shader shares the parsed variable list, so an index into that list also indexes
	// variable_locations and values.
	EXPECT_EQ(s->variables.get(), triangle.core->variables.get());
	ASSERT_EQ(s->variable_locations.size(), 2u);
	EXPECT_GE(s->variable_locations[0], 0);
	EXPECT_GE(s->variable_locations[1], 0);
	// Defaults are taken into the value array.
	float time;
	// The components are stored as raw 32-bit words, so the float is recovered by copying its
	// bits; a plain conversion would turn the bit pattern into a large number.
	std::memcpy(&time, s->values[0].components, 4);
	EXPECT_EQ(time, 0.5f);
	EXPECT_GE(Gl(other.gpu)->builtin_locations[egl::BuiltinModelViewProjectionMatrix], 0);
}

TEST_F(OpenRenderer, AFailedProgramLogsItsListingAndHasNoLocations) {
	test::RecordedLog log;
	// The vertex stage is valid and only the pixel stage is broken. The log still gets two errors,
	// in this order: one for the failed compilation and one for the link that follows it.
	const Compiled bad =
	    CompileSource(*renderer,
	                  "in { float u; } variant { vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} } "
	                  "pixel { source %{ this is not glsl; %} } }",
	                  "bad.isl");
	EXPECT_FALSE(bad.ok);
	EXPECT_EQ(Problems(log.Take()),
	          (Lines{"error|GLSL shader 'bad.isl' compilation error", "error|GLSL shader 'bad.isl' link error"}));
	egl::Shader *s = Gl(bad.gpu);
	EXPECT_EQ(s->program, 0u);
	for (int8_t location : s->input_locations)
		EXPECT_EQ(location, -1);
	for (int16_t location : s->builtin_locations)
		EXPECT_EQ(location, -1);
	// The table still has one entry for the declared variable u, filled with -1. That is why the
	// lookup below finds index 0 but location -1, a location for which GL ignores uploads without
	// raising an error.
	EXPECT_EQ(s->variable_locations, std::vector<int16_t>{-1});
	EXPECT_EQ(CurrentProgram(), 0);

	// Setting and uploading to it does nothing, silently.
	renderer->SetShader(bad.gpu);
	const gpu::ShaderVariable handle = renderer->GetShaderVariable("u");
	EXPECT_EQ(handle.index, 0);
	EXPECT_EQ(handle.location, -1);
	const float value = 1;
	renderer->SetShaderFloat(handle, &value, 1);
	renderer->SetShaderPickingIdBuiltin(7);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	EXPECT_EQ(Problems(log.Take()), Lines{});
}

TEST(ShaderListing, LinesAreNumberedToTheDigitsOfTheirCount) {
	// A carriage return before the newline is dropped, and the final newline does not open a
	// third, empty line.
	EXPECT_EQ(Text(egl::NumberLines("a\r\nb\n")), "1\ta\n2\tb\n");
	std::string nine, hundred_twenty;
	for (int i = 0; i < 9; ++i)
		nine += "x\n";
	for (int i = 0; i < 120; ++i)
		hundred_twenty += "y\n";
	// Nine lines need one digit, so the first is "1". With 120 lines the numbers are three digits
	// wide and padded with zeros, from "001" to "120", which keeps the tabs aligned.
	const std::string numbered_nine = Text(egl::NumberLines(nine.c_str()));
	EXPECT_EQ(numbered_nine.substr(0, 3), "1\tx");
	EXPECT_EQ(numbered_nine.substr(numbered_nine.size() - 4), "9\tx\n");
	const std::string numbered = Text(egl::NumberLines(hundred_twenty.c_str()));
	EXPECT_EQ(numbered.substr(0, 5), "001\ty");
	EXPECT_EQ(numbered.substr(numbered.size() - 6), "120\ty\n");
	EXPECT_EQ(Text(egl::NumberLines("")), "");
}

TEST_F(OpenRenderer, UniformsAndMatricesReachTheProgram) {
	// Each uniform takes part in an output of its stage. A GLSL linker may drop uniforms that do
	// not affect the result, and their locations would then be -1.
	const Compiled c = CompileSource(
	    *renderer,
	    "in { float u_f; int u_i; uint u_u; vec4 u_v; tex2D u_t [filter: nearest]; } variant {"
	    " vertex { source %{ %out.position% = vProjectionMatrix * vModelMatrix * vec4(vNormalMatrix * vPosition, 1.0)"
	    " + vBoneMatrix[2] * vec4(1.0) + vec4(vFogState, float(vTechniqueIsForward)) + vViewport + vPickingId; %} }"
	    " pixel { source %{ %out.color% = u_v * u_f * float(u_i) * float(u_u) + texture2D(u_t, vec2(0.5)); %} } }");
	ASSERT_TRUE(c.ok);
	ASSERT_TRUE(renderer->SetShader(c.gpu));
	const GLuint program = Gl(c.gpu)->program;
	EXPECT_EQ(CurrentProgram(), GLint(program));

	const gpu::ShaderVariable f = renderer->GetShaderVariable("u_f");
	EXPECT_TRUE(f.named);
	EXPECT_EQ(f.index, 0);
	// An unknown name gives -1 for both index and location, unlike a declared variable without a
	// location, which keeps its index.
	const gpu::ShaderVariable missing = renderer->GetShaderVariable("nope");
	EXPECT_EQ(missing.index, -1);
	EXPECT_EQ(missing.location, -1);
	const float half = 0.5f;
	renderer->SetShaderFloat(f, &half, 1);
	GLfloat read[16] = {};
	glGetUniformfv(program, f.location, read);
	EXPECT_EQ(read[0], 0.5f);

	const gpu::ShaderVariable projection = renderer->GetShaderBuiltin(egl::BuiltinProjectionMatrix);
	EXPECT_FALSE(projection.named);
	EXPECT_EQ(projection.index, -1);
	ASSERT_GE(projection.location, 0);
	Matrix44 m44;
	// Element i holds the value i, so the read-back shows where each element went. The engine
	// stores rows and GL returns columns: the first column reads 0, 4, 8, 12, which means the
	// upload transposes.
	for (int i = 0; i < 16; ++i)
		m44.e[i] = float(i);
	renderer->SetShaderMatrix44(projection, &m44, 1);
	glGetUniformfv(program, projection.location, read);
	EXPECT_EQ(std::vector<float>(read, read + 16),
	          (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));

	Matrix4 m4;
	// Matrix4 holds three rows of four. The upload adds the row 0, 0, 0, 1, so the columns come
	// back as 1, 5, 9, 0 and so on, ending with the translation 4, 8, 12, 1.
	for (int i = 0; i < 12; ++i)
		m4.e[i] = float(i + 1);
	const gpu::ShaderVariable model = renderer->GetShaderBuiltin(egl::BuiltinModelMatrix);
	renderer->SetShaderMatrix4(model, &m4, 1);
	glGetUniformfv(program, model.location, read);
	EXPECT_EQ(std::vector<float>(read, read + 16),
	          (std::vector<float>{1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1}));

	Matrix3 m3;
	for (int i = 0; i < 9; ++i)
		m3.e[i] = float(i);
	const gpu::ShaderVariable normal = renderer->GetShaderBuiltin(egl::BuiltinNormalMatrix);
	renderer->SetShaderMatrix3(normal, &m3, 1);
	glGetUniformfv(program, normal.location, read);
	EXPECT_EQ(std::vector<float>(read, read + 9), (std::vector<float>{0, 3, 6, 1, 4, 7, 2, 5, 8}));

	// An array of bones: the third element receives the third matrix; a huge count is cut.
	std::vector<Matrix4> bones(1000, Matrix4::Identity);
	// Element 3 is the x translation in row order. After transposing it is element 12 of the
	// column-major matrix, which is where the 42 is read.
	bones[2].e[3] = 42;
	const gpu::ShaderVariable bone = renderer->GetShaderBuiltin(egl::BuiltinBoneMatrix);
	renderer->SetShaderMatrix4(bone, bones.data(), uint32_t(bones.size()));
	glGetUniformfv(program, glGetUniformLocation(program, "vBoneMatrix[2]"), read);
	EXPECT_EQ(read[12], 42.0f);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

	// The system built-ins: int upload of the technique, fog off.
	const float ambient[3] = {0.1f, 0.2f, 0.3f};
	// Fog is off here, so the third fog component is -1 while the distances 2 and 10 are still
	// uploaded. The second call turns fog on and the component becomes 1 / (10 - 2) = 0.125.
	renderer->SetShaderSystemBuiltins(1, iVector2(64, 48), 1, ambient, true, false, ambient, 2, 10, nullptr);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	GLint forward = 0;
	glGetUniformiv(program, renderer->GetShaderBuiltin(egl::BuiltinTechniqueIsForward).location, &forward);
	EXPECT_EQ(forward, 1);
	glGetUniformfv(program, renderer->GetShaderBuiltin(egl::BuiltinFogState).location, read);
	EXPECT_EQ(std::vector<float>(read, read + 3), (std::vector<float>{2, 10, -1}));
	renderer->SetShaderSystemBuiltins(1, iVector2(64, 48), 1, ambient, false, true, ambient, 2, 10, nullptr);
	glGetUniformfv(program, renderer->GetShaderBuiltin(egl::BuiltinFogState).location, read);
	EXPECT_EQ(std::vector<float>(read, read + 3), (std::vector<float>{2, 10, 0.125f}));

	// The id is split into bytes from the lowest up, each divided by 255: 0x33 is 51 / 255 = 0.2,
	// then 0xFF gives 1, 0x00 gives 0 and 0xFF gives 1.
	renderer->SetShaderPickingIdBuiltin(0xFF00FF33u);
	glGetUniformfv(program, renderer->GetShaderBuiltin(egl::BuiltinPickingId).location, read);
	EXPECT_EQ(std::vector<float>(read, read + 4), (std::vector<float>{0.2f, 1, 0, 1}));
}

TEST_F(OpenRenderer, TransformBuiltinsAreProductsOfTheGivenMatrices) {
	const Compiled c = CompileSource(
	    *renderer,
	    "variant { vertex { source %{ %out.position% = vModelViewProjectionMatrix * vModelViewMatrix * "
	    "vec4(vNormalMatrix *"
	    " vNormalViewMatrix * vPosition, 1.0) + vViewProjectionMatrix * vInverseModelMatrix * vPreviousModelMatrix"
	    " * vInverseViewMatrix * vViewMatrix * vModelMatrix * vProjectionMatrix * vec4(1.0); %} } }");
	ASSERT_TRUE(c.ok);
	renderer->SetShader(c.gpu);
	const GLuint program = Gl(c.gpu)->program;
	// Elements m0 to m11 row by row, translation in m3, m7, m11.
	const auto affine = [](std::initializer_list<float> elements) {
		Matrix4 m;
		std::copy(elements.begin(), elements.end(), m.e);
		return m;
	};
	// The model doubles x and moves by (1, 2, 3), and the view moves x by -1. Model first, then
	// view, gives 2x + 1 - 1 = 2x, so the product keeps the scale and has the translation (0, 2,
	// 3). The reverse order would leave x at -1 and fail.
	const Matrix4 model = affine({2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
	const Matrix4 view = affine({1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0});
	const Matrix4 inverse_view = affine({1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0});
	Matrix44 projection = Matrix44::Identity;
	// Halving x makes the projection visible in the products: the scale 2 of the model-view matrix
	// becomes 1, and the view's translation of -1 becomes -0.5. These values are exact in binary,
	// so plain equality is enough.
	projection.e[0] = 0.5f;
	renderer->SetShaderTransformBuiltins(projection, inverse_view, view, &model, &model, nullptr, nullptr, &model, 1);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	const auto read = [&](egl::BuiltinUniform index, int size) {
		// GL writes as many floats as the uniform has, whatever the caller wants, so the buffer
		// holds a full 4x4 matrix and is cut to size afterwards.
		GLfloat values[16] = {};
		glGetUniformfv(program, renderer->GetShaderBuiltin(index).location, values);
		return std::vector<float>(values, values + size);
	};
	EXPECT_EQ(read(egl::BuiltinModelViewMatrix, 16),
	          (std::vector<float>{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 3, 1}));
	EXPECT_EQ(read(egl::BuiltinModelViewProjectionMatrix, 16),
	          (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 3, 1}));
	EXPECT_EQ(read(egl::BuiltinViewProjectionMatrix, 16),
	          (std::vector<float>{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1}));
	// Rows of unit length: the scale of the model leaves the normal matrices.
	EXPECT_EQ(read(egl::BuiltinNormalMatrix, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
	EXPECT_EQ(read(egl::BuiltinNormalViewMatrix, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
	EXPECT_EQ(read(egl::BuiltinInverseViewMatrix, 16)[12], 1.0f);
}

TEST(LightFade, FadesBetweenNinetyAndAHundredPercentOfTheReach) {
	const auto at = [](float x) {
		Matrix4 m = Matrix4::Identity;
		m.e[3] = x;
		return m;
	};
	struct Case {
		float distance, range, margin, fade;
	};
	// The reach is range plus margin. At 9.5 of 10 the fade is (10 - 9.5) / (10 - 9) = 0.5, and a
	// range of 8 with a margin of 2 gives the same. It is 1 up to 9 and 0 from 10 on. A range of
	// zero or less means no limit, so distance 100 keeps 1.
	for (const Case &c : {Case{9.5f, 10, 0, 0.5f}, Case{9, 10, 0, 1}, Case{5, 10, 0, 1}, Case{10, 10, 0, 0},
	                      Case{50, 10, 0, 0}, Case{9.5f, 8, 2, 0.5f}, Case{100, 0, 0, 1}, Case{100, -1, 0, 1}})
		EXPECT_NEAR(egl::LightFade(at(c.distance), at(0), c.range, c.margin), c.fade, 1e-5f)
		    << c.distance << " " << c.range;
}

TEST_F(OpenRenderer, LightAndSkinBuiltins) {
	const Compiled c = CompileSource(
	    *renderer,
	    "variant { vertex { source %{ %out.position% = vBoneMatrix[1] * vPreviousBoneMatrix[0] * vLightShadowMatrix[1] "
	    "*"
	    " vViewToLightMatrix * vec4(vLightDiffuseColor + vLightSpecularColor + vLightShadowColor + vLightViewPosition +"
	    " vLightViewDirection, vInverseShadowMapSize) + vLightState + vLightPSSMSliceDistance; %} } }");
	ASSERT_TRUE(c.ok);
	renderer->SetShader(c.gpu);
	const GLuint program = Gl(c.gpu)->program;
	Matrix4 light = Matrix4::Identity, camera = Matrix4::Identity;
	// Puts the light 9.5 from the camera. With the range of 10 passed below this is halfway
	// through the fade, so the colours arrive halved: 1, 0.5, 0.25 become 0.5, 0.25, 0.125.
	light.e[3] = 9.5f;
	const float diffuse[4] = {1, 0.5f, 0.25f, 1}, distances[4] = {1, 2, 3, 4}, shadow_color[3] = {0.1f, 0.2f, 0.3f};
	const Matrix4 views[2] = {Matrix4::Identity, Matrix4::Identity};
	Matrix44 projections[2] = {Matrix44::Identity, Matrix44::Identity};
	// Only the second split differs from identity, so a 3 in the first element of
	// vLightShadowMatrix[1] proves that each split gets its own projection.
	projections[1].e[0] = 3;
	renderer->SetShaderLightBuiltins(light, diffuse, diffuse, 10, 0, 0, 0, nullptr, camera, nullptr, 0.25f, 0.5f,
	                                 shadow_color, 2, views, projections, distances);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	const auto read = [&](const char *name, int size) {
		GLfloat values[16] = {};
		// Looked up by name in GL because the tests need single array elements such as
		// "vBoneMatrix[1]".
		glGetUniformfv(program, glGetUniformLocation(program, name), values);
		return std::vector<float>(values, values + size);
	};
	EXPECT_EQ(read("vLightDiffuseColor", 3), (std::vector<float>{0.5f, 0.25f, 0.125f}));
	EXPECT_EQ(read("vLightState", 4), (std::vector<float>{10, 1, 1, 0.25f}));
	EXPECT_EQ(read("vLightViewPosition", 3), (std::vector<float>{9.5f, 0, 0}));
	EXPECT_EQ(read("vLightShadowMatrix[1]", 1), std::vector<float>{3});
	// Slice distances only with four splits.
	EXPECT_EQ(read("vLightPSSMSliceDistance", 4), (std::vector<float>{0, 0, 0, 0}));
	// The camera is at the origin, so going from view space to light space only undoes the light's
	// position: +9.5 becomes -9.5.
	EXPECT_EQ(read("vViewToLightMatrix", 16)[12], -9.5f);

	std::vector<Matrix4> current(3, Matrix4::Identity), previous(3, Matrix4::Identity);
	current[2].e[3] = 7;
	previous[1].e[3] = 5;
	// Maps shader slots to skin bones: slot 0 takes bone 1 and slot 1 takes bone 2. Hence the 7
	// set on current bone 2 appears in vBoneMatrix[1], and the 5 set on previous bone 1 in
	// vPreviousBoneMatrix[0].
	const uint16_t palette[2] = {1, 2};
	renderer->SetShaderSkinBuiltins(gpu::SkinMatrices{current.data(), previous.data(), 3}, 2, palette);
	EXPECT_EQ(read("vBoneMatrix[1]", 16)[12], 7.0f);
	EXPECT_EQ(read("vPreviousBoneMatrix[0]", 16)[12], 5.0f);
	// A palette entry past the skin's bones is not read.
	const uint16_t wild[2] = {60000, 60000};
	renderer->SetShaderSkinBuiltins(gpu::SkinMatrices{current.data(), previous.data(), 3}, 2, wild);
	// The slot held 7 from the previous call, so reading 0 shows that it was overwritten and does
	// not keep a stale bone.
	EXPECT_EQ(read("vBoneMatrix[1]", 16)[12], 0.0f);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, SetShaderVariablesNeedsOneValuePerVariable) {
	const Compiled c = CompileSource(
	    *renderer,
	    "in { float u_f; int u_i; vec4 u_v; } variant { vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }"
	    " pixel { source %{ %out.color% = u_v * u_f * float(u_i); %} } }");
	ASSERT_TRUE(c.ok);
	renderer->SetShader(c.gpu);
	const GLuint program = Gl(c.gpu)->program;
	std::vector<gpu::ShaderValue> values(3);
	const float f = 2, v[4] = {1, 2, 3, 4};
	std::memcpy(values[0].components, &f, 4);
	// The integer is stored as its two's complement bits in an unsigned word and has to come back
	// as -5, so the upload must go by the declared type of the variable.
	values[1].components[0] = uint32_t(-5);
	std::memcpy(values[2].components, v, 16);

	// Two values for three variables: the whole call is refused, not applied in part. u_f
	// therefore still has the 0 that GL gives uniforms at link time.
	renderer->SetShaderVariables(values.data(), 2);
	GLfloat read[4] = {};
	glGetUniformfv(program, renderer->GetShaderVariable("u_f").location, read);
	EXPECT_EQ(read[0], 0.0f);

	renderer->SetShaderVariables(values.data(), 3);
	glGetUniformfv(program, renderer->GetShaderVariable("u_f").location, read);
	EXPECT_EQ(read[0], 2.0f);
	GLint i = 0;
	glGetUniformiv(program, renderer->GetShaderVariable("u_i").location, &i);
	EXPECT_EQ(i, -5);
	glGetUniformfv(program, renderer->GetShaderVariable("u_v").location, read);
	EXPECT_EQ(std::vector<float>(read, read + 4), (std::vector<float>{1, 2, 3, 4}));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

	// Without a current shader, lookups return location -1 and the upload at the end has to return
	// without touching one.
	renderer->SetShader(nullptr);
	EXPECT_EQ(renderer->GetShaderVariable("u_f").location, -1);
	EXPECT_EQ(renderer->GetShaderBuiltin(0).location, -1);
	renderer->SetShaderVariables(values.data(), 3);
}

TEST_F(OpenRenderer, TextureUnitsAreLeastRecentlyBound) {
	std::vector<shared_ptr<TestTexture>> textures;
	for (int i = 0; i < 17; ++i)
		textures.emplace_back(new TestTexture(GL_TEXTURE_2D, false));
	const core::SamplerState linear;
	// Fills the 16 units in order, so unit 0 becomes the oldest and is the one given up for the
	// seventeenth texture.
	for (uint32_t i = 0; i < 16; ++i)
		EXPECT_EQ(renderer->BindTextureUnit(textures[i], linear), i);
	EXPECT_EQ(renderer->BindTextureUnit(textures[16], linear), 0u);
	// A hit costs nothing and makes the unit the youngest.
	EXPECT_EQ(renderer->BindTextureUnit(textures[1], linear), 1u);
	// Texture 0 lost its unit above, so this is a miss. Unit 1 has just been refreshed by the hit,
	// which leaves unit 2 as the oldest.
	EXPECT_EQ(renderer->BindTextureUnit(textures[0], linear), 2u);

	// One texture with two sampler states always misses and lives in one unit.
	core::SamplerState nearest;
	nearest.SetMinFilter(core::SamplerState::Nearest);
	// Empties the cache, so that the steps below do not depend on which textures the first part
	// left bound.
	renderer->ResetTextureUnits(16);
	const uint32_t first = renderer->BindTextureUnit(textures[5], linear);
	const uint32_t second = renderer->BindTextureUnit(textures[5], nearest);
	EXPECT_NE(first, second);
	// Filter state belongs to the texture object, so one texture cannot have two states at once.
	// Binding it with the second sampler must clear the first unit; otherwise a later linear bind
	// would hit there and sample with the nearest filter.
	EXPECT_FALSE(renderer->GetTextureUnit(first).texture);
	EXPECT_EQ(renderer->GetTextureUnit(first).age, egl::TextureUnit::fresh_age);
	EXPECT_EQ(textures[5]->Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
	const uint32_t third = renderer->BindTextureUnit(textures[5], linear);
	EXPECT_NE(third, second);
	EXPECT_EQ(textures[5]->Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
	// Bits 6-7 do not count.
	core::SamplerState marked = linear;
	marked.bits |= 0xC0;
	EXPECT_EQ(renderer->BindTextureUnit(textures[5], marked), third);

	shared_ptr<TestTexture> unnamed(new TestTexture(GL_TEXTURE_2D, false));
	glDeleteTextures(1, &unnamed->name);
	unnamed->name = 0;
	// A texture without a GL name and a null texture both give unit 0. That is also a valid unit,
	// so the return value alone does not tell a caller that nothing was bound.
	EXPECT_EQ(renderer->BindTextureUnit(unnamed, linear), 0u);
	EXPECT_EQ(renderer->BindTextureUnit(nullptr, linear), 0u);
}

TEST_F(OpenRenderer, TextureUnitsApplyFiltersAnisotropyAndWraps) {
	struct Case {
		GLenum target;
		bool mipmaps;
		uint16_t bits;
		GLint min, mag;
		float anisotropy;
		GLint wrap_s, wrap_t, wrap_r;
	};
	// Each row pairs raw sampler bits with the parameters they must produce. The mipmap flag
	// matters too: 0x2200 gives a mipmapped minification filter with it and plain linear without
	// it. Wraps take two bits per axis from the bottom: 0x0006 is 2 for S, mirrored, and 1 for T,
	// repeat, while 0x0010 and 0x0020 do the same for R on 3D textures. Anisotropy 8 appears
	// whether 0x3000 or 0x0300 asks for it.
	const Case cases[] = {
	    {GL_TEXTURE_2D, true, 0x2200, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
	     GL_REPEAT},
	    {GL_TEXTURE_2D, false, 0x2200, GL_LINEAR, GL_LINEAR, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_REPEAT},
	    {GL_TEXTURE_2D, true, 0x1100, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
	     GL_REPEAT},
	    {GL_TEXTURE_2D, false, 0x0000, GL_NEAREST, GL_NEAREST, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_REPEAT},
	    {GL_TEXTURE_2D, false, 0x3000 | 0x0100, GL_LINEAR, GL_LINEAR, 8, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_REPEAT},
	    {GL_TEXTURE_2D, true, 0x0300, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, 8, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
	     GL_REPEAT},
	    {GL_TEXTURE_2D, false, 0x0F00 | 0x0006, GL_LINEAR, GL_NEAREST, 1, GL_MIRRORED_REPEAT, GL_REPEAT, GL_REPEAT},
	    {GL_TEXTURE_3D, false, 0x1100 | 0x0010, GL_LINEAR, GL_LINEAR, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_REPEAT},
	    {GL_TEXTURE_3D, false, 0x1100 | 0x0020, GL_LINEAR, GL_LINEAR, 1, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
	     GL_MIRRORED_REPEAT},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bits);
		// A new texture for each row starts from GL's default parameters, so nothing set by an
		// earlier row can make a later one pass.
		shared_ptr<TestTexture> texture(new TestTexture(c.target, c.mipmaps));
		core::SamplerState sampler;
		sampler.bits = c.bits;
		renderer->BindTextureUnit(texture, sampler);
		EXPECT_EQ(texture->Parameter(GL_TEXTURE_MIN_FILTER), c.min);
		EXPECT_EQ(texture->Parameter(GL_TEXTURE_MAG_FILTER), c.mag);
		EXPECT_EQ(texture->ParameterF(GL_TEXTURE_MAX_ANISOTROPY_EXT), c.anisotropy);
		EXPECT_EQ(texture->Parameter(GL_TEXTURE_WRAP_S), c.wrap_s);
		EXPECT_EQ(texture->Parameter(GL_TEXTURE_WRAP_T), c.wrap_t);
		// 2D textures never set R: it keeps GL's default, repeat.
		EXPECT_EQ(texture->Parameter(GL_TEXTURE_WRAP_R), c.wrap_r);
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, SetShaderTextureUsesTheVariableSampler) {
	const Compiled c = CompileSource(
	    *renderer,
	    "in { tex2D u_t [filter: nearest, wrap: repeat]; } variant { vertex { source %{ %out.position% = "
	    "vec4(vPosition, 1.0); %} }"
	    " pixel { source %{ %out.color% = texture2D(u_t, vec2(0.5)) + texture2D(vDepthBuffer, vec2(0.5)); %} } }");
	ASSERT_TRUE(c.ok);
	renderer->SetShader(c.gpu);
	shared_ptr<TestTexture> texture(new TestTexture(GL_TEXTURE_2D, false));
	// The named handle leads to the variable's declared sampler, so nearest and repeat must reach
	// the texture; both differ from the default state checked next.
	renderer->SetShaderTexture(renderer->GetShaderVariable("u_t"), texture);
	EXPECT_EQ(texture->Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
	EXPECT_EQ(texture->Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
	// A built-in handle samples with the default state.
	renderer->SetShaderTexture(renderer->GetShaderBuiltin(egl::BuiltinDepthBuffer), texture);
	EXPECT_EQ(texture->Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
	EXPECT_EQ(texture->Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
	GLint unit = -1;
	// The sampler uniform holds a unit number. Looking that unit up in the cache ties the two
	// together: the program samples from the unit where the texture really is.
	glGetUniformiv(Gl(c.gpu)->program, renderer->GetShaderBuiltin(egl::BuiltinDepthBuffer).location, &unit);
	EXPECT_EQ(renderer->GetTextureUnit(uint32_t(unit)).texture.get(), texture.get());
	// No texture: the sampler points at unit 0. A stale named handle is bounded.
	renderer->SetShaderTexture(renderer->GetShaderVariable("u_t"), nullptr);
	gpu::ShaderVariable stale = renderer->GetShaderVariable("u_t");
	// The shader has one variable, so 99 lies past the end of its tables, while the location in
	// the handle is still valid. The index must be checked before the sampler is fetched with it.
	stale.index = 99;
	renderer->SetShaderTexture(stale, texture);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, FreeShaderDeletesTheProgramAndAllowsAnotherCompilation) {
	Compiled c = CompileSource(*renderer, "variant { vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} } }");
	ASSERT_TRUE(c.ok);
	c.gpu->SetReady();
	const GLuint program = Gl(c.gpu)->program;
	renderer->FreeShader(c.gpu);
	EXPECT_EQ(Gl(c.gpu)->program, 0u);
	EXPECT_FALSE(c.gpu->IsReady());
	// GL keeps a deleted program alive while it is current, and glIsProgram would still return
	// true. This test never sets the shader, so the name is gone at once.
	EXPECT_FALSE(glIsProgram(program));
	renderer->FreeShader(nullptr);
}

} // namespace
