// Surface shaders over a renderer that records the programs it is asked to compile, and a core
// folder of stand-ins whose texts show where each piece of a generated program came from.
#include "engine/foundation/future.h"
#include "engine/render_system/surface_shader.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/renderer/recording_renderer.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vx::render {
namespace {

// Each T_ word marks where a piece of the template ends up. The vertex source holds the
// placeholder twice and the pixel source once, to show what happens to a second one. The vertex
// outputs matter too: one of them is also declared by a surface in the merging test.
constexpr const char *kStubTemplate = R"(variant {
	vertex {
		out { vec3 vPixelPos; vec4 vPixelColor0; }
		global %{T_VERTEX_GLOBAL%}
		source %{T_VERTEX_BEGIN %shader_code% T_VERTEX_END %shader_code%%}
	}
	pixel {
		in { vec3 vPixelPos; }
		global %{T_PIXEL_GLOBAL%}
		source %{T_PIXEL_BEGIN %shader_code% T_PIXEL_END%}
	}
})";

// A surface of that text, parsed.
shared_ptr<core::Shader> Surface(const char *name, const char *text) {
	shared_ptr<core::Shader> shader(new core::Shader);
	shader->name = name;
	// A failed parse is reported with the text, but the shader is still returned, so the caller
	// goes on with whatever was parsed.
	EXPECT_TRUE(shader->Parse(text)) << text;
	return shader;
}

// Writes no position or normal and reads neither of the pixel inputs that are searched for.
// Whatever defines appear for this surface come from the pass, the surface settings or instancing,
// not from its code.
constexpr const char *kPlainSurface =
    "variant { vertex { source %{VS%} } pixel { global %{SURFACE_PIXEL_GLOBAL%} source %{PS%} } }";

class SurfaceShaderGeneration : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		// The filesystem has to be current and hold these files before a surface is generated,
		// because the template and the includes are read from @core/. A test that needs another
		// template should use a path of its own, since a parsed one is kept.
		SetFilesystem(&filesystem);
		memory = new io::Memory;
		ASSERT_TRUE(filesystem.Mount(memory.get(), "@core/"));
		for (const auto &[path, text] :
		     {std::pair<const char *, const char *>{"@core/shaders/surface.i", kStubTemplate},
		      {"@core/shaders/common.i", "COMMON"},
		      {"@core/shaders/default_light_model.i", "LIGHT_MODEL"},
		      {"@core/shaders/shadow_common.i", "SHADOW"}})
			ASSERT_TRUE(filesystem.FileSave(string(path), text, std::strlen(text)));
		renderer = new vx::test::RecordingRenderer;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		// The renderer is put straight into the render system, so programs reach the recorder
		// without a graphics device.
		RenderSystemTestAccess::SetRenderer(*system, renderer.get());
	}
	void TearDown() override {
		// The render system goes first, while the renderer it was given is still referenced here.
		// The filesystem is a member of the fixture, so the global pointer to it is cleared before
		// the fixture ends.
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The pass variant of a surface, generated from the stand-ins.
	static core::ShaderVariant Generate(const core::Shader &surface, RenderPass::Shader pass, bool instanced = false) {
		core::Shader copy;
		surface.CloneVariant(copy, 0);
		// The surface settings are packed into one value: the low byte is passed on its own and
		// the next byte separately. The threshold is stored as 0 to 255 and handed over as a
		// fraction.
		GenerateSurfaceShaderPassSource(*copy.variants[0], pass, surface.surface & 0xFF, uint8_t(surface.surface >> 8),
		                                surface.alpha_threshold / 255.0f, instanced);
		core::ShaderVariant variant;
		// The result is copied into a separate variant so that it can be returned after the cloned
		// shader is gone.
		variant.ImportVariables(*copy.variants[0]);
		for (uint32_t stage = 0; stage < core::ShaderStageCount; ++stage) {
			variant.global[stage] = copy.variants[0]->global[stage];
			variant.source[stage] = copy.variants[0]->source[stage];
		}
		return variant;
	}
	static std::string Text(const string &s) { return s.text(); }

	std::vector<std::string> Lines(const std::string &start) { return log.Take(start); }

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	shared_ptr<vx::test::RecordingRenderer> renderer;
	shared_ptr<RenderSystem> system;
};

// Every define in its place, then the surface's global, the includes and the template's global.
TEST_F(SurfaceShaderGeneration, DefinesComeInTheirOrderBeforeTheIncludes) {
	// Chosen together with the pass below so that one program shows the full order: the surface
	// writes position and normal, reads both pixel inputs and sets three options, and the pass
	// adds light, shadow and projection. The vertex normal is assigned with a tab before the "=".
	const shared_ptr<core::Shader> surface = Surface("s", R"(
surface { alpha-test: true, skinned: true, terrain: true }
variant {
	vertex { source %{ %position% = vec3(0.0); %normal%	= vec3(1.0); %} }
	pixel { global %{SURFACE_PIXEL_GLOBAL%} source %{ %normal% = vPixelNormal + vPixelPos; %} }
})");
	const core::ShaderVariant variant = Generate(*surface, RenderPass::FS_SpotLightProjectionShadowMapping, true);
	// The order is: what the code writes and reads, the surface options, instancing, then the
	// pass. The threshold 0.5020 is the default of 128 divided by 255. An empty line closes the
	// block.
	const std::string defines = "#define VERTEX_SHADER_WRITES_TO_POSITION\n"
	                            "#define PIXEL_SHADER_REQUIRES_VPIXELPOS\n"
	                            "#define PIXEL_SHADER_REQUIRES_VPIXELNORMAL\n"
	                            "#define VERTEX_SHADER_WRITES_TO_NORMAL\n"
	                            "#define PIXEL_SHADER_WRITES_TO_NORMAL\n"
	                            "#define ALPHA_TEST_THRESHOLD 0.5020\n"
	                            "#define USE_SKINNING\n"
	                            "#define IS_TERRAIN\n"
	                            "#define USE_HW_INSTANCING\n"
	                            "#define IS_FORWARD_LIGHT_CONTRIBUTION_PASS\n"
	                            "#define SPOT_LIGHT_MODEL\n"
	                            "#define LIGHT_CAST_SHADOW\n"
	                            "#define USE_PROJECTION_MAP\n"
	                            "\n";
	// Both stages get the same block of defines, including those about the other stage. The light
	// model and shadow includes go to the pixel stage only.
	EXPECT_EQ(Text(variant.global[core::ShaderVertexStage]), defines + "COMMON\nT_VERTEX_GLOBAL\n");
	EXPECT_EQ(Text(variant.global[core::ShaderPixelStage]),
	          defines + "SURFACE_PIXEL_GLOBAL\n" + "COMMON\n" + "LIGHT_MODEL\n" + "SHADOW\n" + "T_PIXEL_GLOBAL\n");
	// Only the first placeholder takes the surface code.
	EXPECT_EQ(Text(variant.source[core::ShaderVertexStage]),
	          "T_VERTEX_BEGIN  %position% = vec3(0.0); %normal%\t= vec3(1.0); \n T_VERTEX_END %shader_code%\n");
	// The surface code replaces the placeholder unchanged: names such as %normal% are still in the
	// text at this point.
	EXPECT_EQ(Text(variant.source[core::ShaderPixelStage]),
	          "T_PIXEL_BEGIN  %normal% = vPixelNormal + vPixelPos; \n T_PIXEL_END\n");
}

TEST_F(SurfaceShaderGeneration, EachPassAddsItsDefinesAndIncludes) {
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	// Expected even though the plain surface never reads the normal: the deferred, light,
	// normal-depth and velocity passes ask for it themselves. The depth, constant and picking
	// passes do not.
	const std::string normal = "#define PIXEL_SHADER_REQUIRES_VPIXELNORMAL\n";
	const std::string light = "#define IS_FORWARD_LIGHT_CONTRIBUTION_PASS\n";
	// A light pass brings LIGHT_MODEL, and its shadow-mapped form adds both the LIGHT_CAST_SHADOW
	// define and the SHADOW include. A projection adds a define but no include.
	const struct {
		RenderPass::Shader pass;
		std::string defines;
		std::string includes;
	} cases[] = {
	    {RenderPass::Depth, "#define IS_DEPTH_PASS\n", "COMMON\n"},
	    {RenderPass::DS_GBufferMRT4, normal + "#define IS_DEFERRED_ATTRIBUTE_PASS\n", "COMMON\n"},
	    {RenderPass::FS_Constant, "#define IS_FORWARD_CONSTANT_PASS\n", "COMMON\n"},
	    {RenderPass::FS_PointLight, normal + light + "#define POINT_LIGHT_MODEL\n", "COMMON\nLIGHT_MODEL\n"},
	    {RenderPass::FS_PointLightShadowMapping,
	     normal + light + "#define POINT_LIGHT_MODEL\n#define LIGHT_CAST_SHADOW\n", "COMMON\nLIGHT_MODEL\nSHADOW\n"},
	    {RenderPass::FS_LinearLight, normal + light + "#define LINEAR_LIGHT_MODEL\n", "COMMON\nLIGHT_MODEL\n"},
	    {RenderPass::FS_LinearLightShadowMapping,
	     normal + light + "#define LINEAR_LIGHT_MODEL\n#define LIGHT_CAST_SHADOW\n", "COMMON\nLIGHT_MODEL\nSHADOW\n"},
	    {RenderPass::FS_SpotLight, normal + light + "#define SPOT_LIGHT_MODEL\n", "COMMON\nLIGHT_MODEL\n"},
	    {RenderPass::FS_SpotLightShadowMapping,
	     normal + light + "#define SPOT_LIGHT_MODEL\n#define LIGHT_CAST_SHADOW\n", "COMMON\nLIGHT_MODEL\nSHADOW\n"},
	    {RenderPass::FS_SpotLightProjection, normal + light + "#define SPOT_LIGHT_MODEL\n#define USE_PROJECTION_MAP\n",
	     "COMMON\nLIGHT_MODEL\n"},
	    {RenderPass::FS_SpotLightProjectionShadowMapping,
	     normal + light + "#define SPOT_LIGHT_MODEL\n#define LIGHT_CAST_SHADOW\n#define USE_PROJECTION_MAP\n",
	     "COMMON\nLIGHT_MODEL\nSHADOW\n"},
	    {RenderPass::PP_NormalDepth, normal + "#define IS_POSTPROCESS_NORMALDEPTH_PASS\n", "COMMON\n"},
	    {RenderPass::PP_Velocity, normal + "#define IS_POSTPROCESS_VELOCITY_PASS\n", "COMMON\n"},
	    {RenderPass::Picking, "#define IS_PICKING_PASS\n", "COMMON\n"},
	};
	for (const auto &c : cases) {
		const core::ShaderVariant variant = Generate(*surface, c.pass);
		// The vertex stage takes only COMMON, whichever pass is generated, so the includes column
		// applies to the pixel stage alone.
		EXPECT_EQ(Text(variant.global[core::ShaderVertexStage]), c.defines + "\nCOMMON\nT_VERTEX_GLOBAL\n") << c.pass;
		EXPECT_EQ(Text(variant.global[core::ShaderPixelStage]),
		          c.defines + "\nSURFACE_PIXEL_GLOBAL\n" + c.includes + "T_PIXEL_GLOBAL\n")
		    << c.pass;
	}
}

// Only the name followed by one blank or tab and "=" counts as an assignment; a pixel source that
// reads vPixelNormal asks for it in every pass.
TEST_F(SurfaceShaderGeneration, AssignmentsAndReadsAreFoundInTheText) {
	// The search is plain text matching, not parsing. "%position% == p" contains "%position% ="
	// and is taken for an assignment, while "%position%== p" has no blank before the sign and is
	// not. Each stage is searched for its own names only, so a position written in the pixel
	// source counts for nothing.
	const struct {
		const char *name;
		const char *vertex;
		const char *pixel;
		std::string defines;
	} cases[] = {
	    {"position with a blank", "%position% = p;", "", "#define VERTEX_SHADER_WRITES_TO_POSITION\n"},
	    {"position with a tab", "%position%\t= p;", "", "#define VERTEX_SHADER_WRITES_TO_POSITION\n"},
	    {"position without a blank", "%position%= p;", "", ""},
	    {"position with two blanks", "%position%  = p;", "", ""},
	    {"a comparison looks the same", "x = %position% == p;", "", "#define VERTEX_SHADER_WRITES_TO_POSITION\n"},
	    {"compared without a blank", "x = %position%== p;", "", ""},
	    {"other case", "%Position% = p;", "", ""},
	    {"vertex normal", "%normal% = n;", "", "#define VERTEX_SHADER_WRITES_TO_NORMAL\n"},
	    {"pixel normal", "", "%normal% = n;", "#define PIXEL_SHADER_WRITES_TO_NORMAL\n"},
	    {"position read in the pixel stage only", "", "%position% = p;", ""},
	    {"pixel position read", "", "x = vPixelPos;", "#define PIXEL_SHADER_REQUIRES_VPIXELPOS\n"},
	    {"vertex position read", "x = vPixelPos;", "", ""},
	    {"pixel normal read", "", "x = vPixelNormal;", "#define PIXEL_SHADER_REQUIRES_VPIXELNORMAL\n"},
	};
	for (const auto &c : cases) {
		const std::string text =
		    std::string("variant { vertex { source %{") + c.vertex + "%} } pixel { source %{" + c.pixel + "%} } }";
		const shared_ptr<core::Shader> surface = Surface("s", text.c_str());
		// These three passes do not ask for the normal on their own, so a define for it here can
		// only come from the surface's text.
		for (RenderPass::Shader pass : {RenderPass::Depth, RenderPass::FS_Constant, RenderPass::Picking}) {
			const core::ShaderVariant variant = Generate(*surface, pass);
			const std::string global = Text(variant.global[core::ShaderVertexStage]);
			// The pass's own define begins with IS_ and must follow directly. This shows that the
			// expected defines are there and that no other stands before or after them; with an
			// empty expectation the text has to begin with the pass define.
			EXPECT_TRUE(global.starts_with(c.defines + "#define IS_")) << c.name << " in pass " << pass << ":\n"
			                                                           << global;
		}
	}
}

// The setting is stored in 8 bits before it is written, so it can come back changed: 0.25 * 255 =
// 63.75 is cut to 63, and 63 / 255 gives 0.2471. Without a setting the stored value is 128, which
// gives 0.5020.
TEST_F(SurfaceShaderGeneration, TheAlphaThresholdIsWrittenWithFourDecimals) {
	const struct {
		const char *setting;
		const char *line;
	} cases[] = {
	    {"alpha-test: true, alpha-threshold: 1", "#define ALPHA_TEST_THRESHOLD 1.0000\n"},
	    {"alpha-test: true", "#define ALPHA_TEST_THRESHOLD 0.5020\n"},
	    {"alpha-test: true, alpha-threshold: 0", "#define ALPHA_TEST_THRESHOLD 0.0000\n"},
	    {"alpha-test: true, alpha-threshold: 0.25", "#define ALPHA_TEST_THRESHOLD 0.2471\n"},
	    {"alpha-threshold: 1", nullptr},
	};
	for (const auto &c : cases) {
		const std::string text = std::string("surface { ") + c.setting + " } " + kPlainSurface;
		const shared_ptr<core::Shader> surface = Surface("s", text.c_str());
		const std::string global = Text(Generate(*surface, RenderPass::FS_Constant).global[core::ShaderPixelStage]);
		// A null line means that no define is expected: a threshold without alpha-test has no
		// effect on the program.
		if (c.line)
			EXPECT_TRUE(global.starts_with(c.line)) << c.setting << ":\n" << global;
		else
			EXPECT_EQ(global.find("ALPHA_TEST_THRESHOLD"), std::string::npos) << c.setting;
	}
}

// The template's stage variables join the surface's by name, keeping the surface's first.
TEST_F(SurfaceShaderGeneration, TemplateDeclarationsAreMergedByName) {
	// The surface declares vPixelPos itself, as the template does, and adds v_mine, which the
	// template does not know.
	const shared_ptr<core::Shader> surface =
	    Surface("s", "variant { vertex { out { vec2 v_mine; vec3 vPixelPos; } source %{%} } pixel { source %{%} } }");
	const core::ShaderVariant variant = Generate(*surface, RenderPass::FS_Constant);
	std::vector<std::string> names;
	for (const core::ShaderStageVariable *v : variant.variables)
		names.push_back(Text(v->name) + " " + std::to_string(v->direction[0]) + std::to_string(v->direction[1]));
	// The surface's two variables come first in their own order, vPixelPos appears once although
	// both declare it, and the template's vPixelColor0 is added at the end.
	EXPECT_EQ(names, (std::vector<std::string>{"v_mine 10", "vPixelPos 10", "vPixelColor0 10"}));
}

// Counts of the programs made and skipped, by technique, capabilities and kind of surface. The
// deferred technique draws blended surfaces lit forward, and every surface's constant pass for the
// simple graphic engine.
TEST_F(SurfaceShaderGeneration, PassesArePreparedOrSkippedAsTheRenderSystemIsSet) {
	// Compare the rows to see what each setting removes: without shadow maps passes 0, 4, 6, 8 and
	// 10 drop out, and without off-screen targets 11 and 12. Pass 1 belongs to the deferred
	// technique only. Blended surfaces under that technique also get the light passes 3 to 10,
	// which gives them the whole range from 0 to 13.
	const uint8_t both = CapabilityOffscreen | CapabilityShadowMaps;
	const std::set<uint32_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
	const struct {
		const char *name;
		RenderSystem::RenderTechnique technique;
		uint8_t capabilities;
		const char *kind;
		std::set<uint32_t> passes;
	} cases[] = {
	    {"forward", RenderSystem::TechniqueForward, both, "", {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
	    {"deferred", RenderSystem::TechniqueDeferred, both, "", {0, 1, 2, 11, 12, 13}},
	    {"forward without shadow maps",
	     RenderSystem::TechniqueForward,
	     CapabilityOffscreen,
	     "",
	     {2, 3, 5, 7, 9, 11, 12, 13}},
	    {"forward without off-screen targets",
	     RenderSystem::TechniqueForward,
	     CapabilityShadowMaps,
	     "",
	     {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}},
	    {"deferred with neither", RenderSystem::TechniqueDeferred, 0, "", {1, 2, 13}},
	    {"forward terrain",
	     RenderSystem::TechniqueForward,
	     both,
	     "terrain: true",
	     {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
	    {"deferred terrain", RenderSystem::TechniqueDeferred, both, "terrain: true", {0, 1, 2, 11, 12, 13}},
	    {"deferred alpha blended", RenderSystem::TechniqueDeferred, both, "blend: alpha", all},
	    {"deferred additive", RenderSystem::TechniqueDeferred, both, "blend: additive", all},
	    {"deferred additive without shadow maps",
	     RenderSystem::TechniqueDeferred,
	     CapabilityOffscreen,
	     "blend: additive",
	     {1, 2, 3, 5, 7, 9, 11, 12, 13}},
	};
	for (const auto &c : cases) {
		// Technique and capabilities are set before Create, which picks the passes from them.
		RenderSystemTestAccess::SetTechnique(*system, c.technique);
		RenderSystemTestAccess::SetCapabilityFlags(*system, c.capabilities);
		// Terrain surfaces get no instanced programs, so their expected number is half that of an
		// ordinary surface with the same passes.
		const bool terrain = std::string(c.kind) == "terrain: true";
		const shared_ptr<core::Shader> surface = Surface(
		    "s", *c.kind ? (std::string("surface { ") + c.kind + " } " + kPlainSurface).c_str() : kPlainSurface);
		shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
		// Drops what was logged up to here, so the next check sees only the lines of this Create.
		log.Take();
		ASSERT_TRUE(shader->Create(system.get(), surface.get())) << c.name;
		EXPECT_EQ(Lines("debug|Create surface shader"), std::vector<std::string>{"debug|Create surface shader 's'"});
		// No task system is set in this test, so the preparation has finished when Create returns
		// and the state can be read without waiting.
		EXPECT_TRUE(shader->IsReady()) << c.name;
		EXPECT_FALSE(shader->IsFailed()) << c.name;
		EXPECT_EQ(shader->GetPending(), 0u) << c.name;
		std::set<std::string> compiled;
		for (const shared_ptr<core::Shader> &program : renderer->TakePrograms())
			compiled.insert(Text(program->name));
		std::set<std::string> expected;
		for (uint32_t instanced = 0; instanced < 2; ++instanced)
			for (uint32_t pass : all) {
				// A skipped pass must leave its slot null, not hold a program that failed. Code
				// that asks for a program therefore has to expect null.
				const bool made = c.passes.contains(pass) && !(instanced && terrain);
				const std::string name =
				    std::string("s_") + RenderPass::GetShaderSuffix(pass) + (instanced ? "_instanced" : "");
				gpu::Shader *program = shader->GetProgram(instanced != 0, pass);
				EXPECT_EQ(program != nullptr, made) << c.name << " " << name;
				if (!made)
					continue;
				expected.insert(name);
				EXPECT_EQ(Text(program->GetName()), name);
			}
		// Comparing the compiled names with the expected ones also catches a program that was
		// compiled but stored in no slot.
		EXPECT_EQ(compiled, expected) << c.name;
	}
}

// A technique changed after the surface was made adds the programs it draws with and the surface
// lacks, once, and only those; a surface reset or never made has nothing to add them from.
TEST_F(SurfaceShaderGeneration, ATechniqueChangeAddsOnlyTheMissingPrograms) {
	RenderSystemTestAccess::SetTechnique(*system, RenderSystem::TechniqueForward);
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	// Forward uses 13 of the 14 passes, each plain and instanced: 13 * 2 = 26.
	EXPECT_EQ(renderer->TakePrograms().size(), 26u);
	// Takes the recorded programs out of the renderer, so each call returns only what was compiled
	// since the one before.
	auto compiled = [&] {
		std::set<std::string> names;
		for (const shared_ptr<core::Shader> &program : renderer->TakePrograms())
			names.insert(Text(program->name));
		return names;
	};

	RenderSystemTestAccess::SetTechnique(*system, RenderSystem::TechniqueDeferred);
	log.Take();
	shader->PrepareMissingPasses(system.get());
	// Pass 1 is the only one that deferred needs and forward did not make, hence two programs,
	// plain and instanced.
	EXPECT_EQ(compiled(), (std::set<std::string>{"s_DS", "s_DS_instanced"}));
	EXPECT_EQ(Lines("debug|Prepare"), std::vector<std::string>{"debug|Prepare 2 more programs of surface shader 's'"});
	EXPECT_TRUE(shader->IsReady());
	EXPECT_EQ(shader->GetPending(), 0u);
	// Both techniques' programs are kept: going back adds nothing.
	RenderSystemTestAccess::SetTechnique(*system, RenderSystem::TechniqueForward);
	shader->PrepareMissingPasses(system.get());
	RenderSystemTestAccess::SetTechnique(*system, RenderSystem::TechniqueDeferred);
	shader->PrepareMissingPasses(system.get());
	EXPECT_TRUE(compiled().empty());
	// A light program from the forward technique is still in its slot while the deferred technique
	// is set.
	EXPECT_NE(shader->GetProgram(false, RenderPass::FS_PointLight), nullptr);

	// Made under deferred, the light programs come with forward.
	ASSERT_TRUE(shader->Reset());
	shader->PrepareMissingPasses(system.get());
	EXPECT_TRUE(compiled().empty()) << "reset";
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	// Deferred prepares six passes for an opaque surface, 6 * 2 = 12. Going to forward then adds
	// the eight light passes, 8 * 2 = 16, and leaves the shared ones alone.
	EXPECT_EQ(renderer->TakePrograms().size(), 12u);
	RenderSystemTestAccess::SetTechnique(*system, RenderSystem::TechniqueForward);
	shader->PrepareMissingPasses(system.get());
	EXPECT_EQ(compiled().size(), 16u);
	EXPECT_TRUE(shader->IsReady());

	shared_ptr<SurfaceShader> never(new SurfaceShader("never"));
	never->PrepareMissingPasses(system.get());
	EXPECT_TRUE(compiled().empty()) << "never made";
	EXPECT_FALSE(never->IsReady());
}

TEST_F(SurfaceShaderGeneration, ProgramsAreNamedAfterTheSurfaceAndThePass) {
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_EQ(Text(shader->GetProgram(false, RenderPass::FS_Constant)->GetName()), "s_FS_Constant");
	EXPECT_EQ(Text(shader->GetProgram(true, RenderPass::FS_Constant)->GetName()), "s_FS_Constant_instanced");
	EXPECT_EQ(Text(shader->GetProgram(true, RenderPass::FS_PointLight)->GetName()), "s_FS_PointLight_instanced");
	// The suffix is not always the name of the enumerator: this one ends in ShadowMap, not
	// ShadowMapping. Code that looks programs up by name must use GetShaderSuffix.
	EXPECT_EQ(Text(shader->GetProgram(false, RenderPass::FS_SpotLightProjectionShadowMapping)->GetName()),
	          "s_FS_SpotLightProjectionShadowMap");
	// ShaderCount is one past the last pass. Both lookups answer it with null instead of reading
	// beyond their tables.
	EXPECT_EQ(shader->GetProgram(false, RenderPass::ShaderCount), nullptr);
	EXPECT_EQ(RenderPass::GetShaderSuffix(RenderPass::ShaderCount), nullptr);
	// The instanced programs say so; the others do not.
	for (const shared_ptr<core::Shader> &program : renderer->TakePrograms()) {
		const bool instanced = Text(program->name).ends_with("_instanced");
		// The search returns null when the text is absent, so the comparison demands the define in
		// the instanced programs and forbids it in the others.
		EXPECT_EQ(program->variants[0]->global[0].find("#define USE_HW_INSTANCING\n") != nullptr, instanced)
		    << Text(program->name);
		EXPECT_EQ(program->variables.get(), surface->variables.get()) << "the variable table is shared";
	}
}

// A failed compilation still counts: the surface is Ready, the program stays Failed in its slot.
TEST_F(SurfaceShaderGeneration, FailedProgramsAreCountedAndKept) {
	// Full program names, suffix included, so one plain and one instanced program of two different
	// passes fail.
	renderer->fail_names = {"s_Picking", "s_Depth_instanced"};
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
	EXPECT_TRUE(shader->GetProgram(false, RenderPass::Picking)->IsFailed());
	EXPECT_TRUE(shader->GetProgram(true, RenderPass::Depth)->IsFailed());
	// The instanced picking program compiled although the plain one failed: a failure stays with
	// its own slot.
	EXPECT_FALSE(shader->GetProgram(true, RenderPass::Picking)->IsFailed());
}

// Without a variant every prepared pass fails and only the skipped ones count down.
TEST_F(SurfaceShaderGeneration, ASurfaceWithoutVariantFails) {
	// Declares an input but no variant, so it parses and has a variable table but offers no code
	// to generate from.
	const shared_ptr<core::Shader> surface = Surface("s", "in { float x; }");
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	// Create still returns true, because the preparation did start. The failure shows only in the
	// state, so callers must check that too.
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_TRUE(shader->IsFailed());
	// The 13 * 2 prepared programs fail without being counted down, while the skipped deferred
	// pass is counted. The number therefore stays at 26 and says nothing about work still running.
	EXPECT_EQ(shader->GetPending(), 26u);
	EXPECT_TRUE(renderer->TakePrograms().empty());
	EXPECT_EQ(shader->GetVariableCount(), 1u);
	// Nothing is in flight any more: it may be made again, from a surface that has a variant.
	const shared_ptr<core::Shader> fixed = Surface("s", kPlainSurface);
	// Reset is accepted although the count is not 0: a failed surface is treated as settled.
	ASSERT_TRUE(shader->Reset());
	EXPECT_FALSE(shader->IsReady());
	ASSERT_TRUE(shader->Create(system.get(), fixed.get()));
	EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
}

// A second Create while compilations are pending would let their count-downs finish the new
// preparation early: it is refused until they have settled.
TEST_F(SurfaceShaderGeneration, CreateIsRefusedWhilePassesArePending) {
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	// The renderer keeps the compilations unfinished until SettleHeld, which fixes the surface in
	// its pending state for the checks below.
	renderer->hold_compilations = true;
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_FALSE(shader->IsReady());
	EXPECT_EQ(shader->GetPending(), 26u);
	log.Take();
	// Both Create and Reset are refused with the same message, and neither touches the count of
	// the preparation under way.
	EXPECT_FALSE(shader->Create(system.get(), surface.get()));
	EXPECT_FALSE(shader->Reset());
	EXPECT_EQ(Lines("error|"), (std::vector<std::string>{"error|Surface shader 's' is still being prepared",
	                                                     "error|Surface shader 's' is still being prepared"}));
	EXPECT_EQ(shader->GetPending(), 26u);
	// Holding is switched off before the held programs are settled, so the Create further down
	// compiles at once instead of being held as well.
	renderer->hold_compilations = false;
	renderer->SettleHeld();
	EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
	EXPECT_EQ(shader->GetPending(), 0u);
	// Settled: a new preparation starts and ends on its own count.
	EXPECT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
	EXPECT_EQ(shader->GetPending(), 0u);
}

// Two threads creating one surface shader at once: one preparation runs, the other is refused.
TEST_F(SurfaceShaderGeneration, ConcurrentCreatesOfOneSurfaceLetOneThrough) {
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	// Repeated because which thread gets in first varies from run to run. Either may win, so the
	// checks do not name one.
	for (int round = 0; round < 20; ++round) {
		shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
		// Holding the compilations keeps the winner pending. Otherwise it could finish before the
		// other thread arrives, and the second Create would rightly succeed too.
		renderer->hold_compilations = true;
		bool created[2] = {false, false};
		std::thread other([&] { created[1] = shader->Create(system.get(), surface.get()); });
		created[0] = shader->Create(system.get(), surface.get());
		// Each thread writes its own element of the array, and the join makes the other's result
		// readable here.
		other.join();
		EXPECT_NE(created[0], created[1]) << round;
		// One surface's worth of programs: the refused call must not have sent any to the
		// renderer.
		EXPECT_EQ(renderer->TakePrograms().size(), 26u) << round;
		renderer->hold_compilations = false;
		renderer->SettleHeld();
		EXPECT_EQ(shader->GetState(), gpu::Resource::Ready) << round;
	}
}

TEST_F(SurfaceShaderGeneration, WithoutRendererEveryPreparedPassFails) {
	RenderSystemTestAccess::SetRenderer(*system, nullptr);
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	log.Take();
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	EXPECT_TRUE(shader->IsFailed());
	// One error for each prepared program, 13 * 2. The skipped passes report nothing.
	EXPECT_EQ(Lines("error|").size(), 26u);
	// A missing system or surface is refused outright with false, unlike a system without a
	// renderer, where Create returns true and the surface then fails.
	EXPECT_FALSE(shader->Create(nullptr, surface.get()));
	EXPECT_FALSE(shader->Create(system.get(), nullptr));
}

// Read the draw states against the default 0xC0: alpha and additive blending put 1 and 2 in the
// low bits, cast-shadow: false clears 0x40, receive-shadow: false clears 0x80, and double-sided
// sets 0x20, so 0xC0 - 0x80 + 0x20 = 0x60. The last row adds three bits, 0x1C in all.
TEST_F(SurfaceShaderGeneration, ThePassFollowsBlendingAndShadowCasting) {
	const struct {
		const char *setting;
		RenderPass::Pass normal;
		RenderPass::Pass shadow;
		uint32_t draw_state;
	} cases[] = {
	    {"", RenderPass::Opaque, RenderPass::Shadow, 0xC0},
	    {"blend: alpha", RenderPass::Transparent, RenderPass::PassCount, 0xC1},
	    {"blend: additive", RenderPass::Transparent, RenderPass::PassCount, 0xC2},
	    {"cast-shadow: false", RenderPass::Opaque, RenderPass::PassCount, 0x80},
	    {"receive-shadow: false, double-sided: true", RenderPass::Opaque, RenderPass::Shadow, 0x60},
	    {"alpha-test: true, z-write: false, z-test: false", RenderPass::Opaque, RenderPass::Shadow, 0xDC},
	};
	for (const auto &c : cases) {
		const std::string text = std::string("surface { ") + c.setting + " } " + kPlainSurface;
		const shared_ptr<core::Shader> surface = Surface("s", text.c_str());
		shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
		EXPECT_EQ(shader->GetSurfaceDrawState(), 0u);
		ASSERT_TRUE(shader->Create(system.get(), surface.get()));
		EXPECT_EQ(shader->GetSurfaceDrawState(), c.draw_state) << c.setting;
		EXPECT_EQ(shader->GetPass(IRenderable::ContextDefault), c.normal) << c.setting;
		// PassCount, one past the last pass, is expected where the surface takes no part in the
		// shadow context. A blended surface gets it even though its 0x40 bit is still set, so
		// blending alone is enough to rule it out.
		EXPECT_EQ(shader->GetPass(IRenderable::ContextShadow), c.shadow) << c.setting;
	}
}

TEST_F(SurfaceShaderGeneration, VariablesAreReadFromTheSharedTable) {
	shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
	// Before Create there is no table at all. The getters answer with an empty name and
	// ShaderNoType rather than requiring the caller to check first.
	EXPECT_EQ(shader->GetVariableCount(), 0u);
	EXPECT_EQ(Text(shader->GetVariableName(0)), "");
	EXPECT_EQ(shader->GetVariableType(0), core::ShaderNoType);
	const shared_ptr<core::Shader> surface = Surface(
	    "s", (std::string("in { vec4 tint = vec4(1.0, 0.0, 0.0, 1.0) [hint: color]; tex2D map; } ") + kPlainSurface)
	             .c_str());
	ASSERT_TRUE(shader->Create(system.get(), surface.get()));
	// The same table object, not an equal copy, is shared by the surface shader and the parsed
	// surface.
	EXPECT_EQ(shader->variables.get(), surface->variables.get());
	EXPECT_EQ(shader->GetVariableCount(), 2u);
	EXPECT_EQ(Text(shader->GetVariableName(0)), "tint");
	EXPECT_EQ(Text(shader->GetVariableHint(0)), "color");
	EXPECT_EQ(shader->GetVariableType(0), core::ShaderVector4);
	EXPECT_EQ(Text(shader->GetVariableName(1)), "map");
	EXPECT_EQ(Text(shader->GetVariableHint(1)), "");
	EXPECT_EQ(shader->GetVariableType(1), core::ShaderTexture2D);
	// With two variables, index 2 is the first one past the end, and the largest 32-bit value
	// catches a bounds test that would overflow by adding to the index.
	for (uint32_t past : {2u, 0xFFFFFFFFu}) {
		EXPECT_EQ(Text(shader->GetVariableName(past)), "");
		EXPECT_EQ(Text(shader->GetVariableHint(past)), "");
		EXPECT_EQ(shader->GetVariableType(past), core::ShaderNoType);
	}
	// After a reset the shader behaves like one never created: no variables, no programs, not
	// ready.
	ASSERT_TRUE(shader->Reset());
	EXPECT_EQ(shader->GetVariableCount(), 0u);
	EXPECT_EQ(shader->GetProgram(false, RenderPass::FS_Constant), nullptr);
	EXPECT_FALSE(shader->IsReady());
}

// Workers prepare many surfaces at once, queued from two threads; the test waits on IsReady only.
TEST_F(SurfaceShaderGeneration, WorkersPrepareSurfacesConcurrently) {
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	const shared_ptr<core::Shader> surface = Surface("s", kPlainSurface);
	constexpr int kPerThread = 8;
	std::vector<shared_ptr<SurfaceShader>> shaders;
	// The vector is filled before the second thread starts and is not changed afterwards. Each
	// thread then uses its own half of the indices, 0 to 7 and 8 to 15, so it needs no lock.
	for (int i = 0; i < 2 * kPerThread; ++i)
		shaders.push_back(new SurfaceShader("s"));
	std::thread other([&] {
		for (int i = kPerThread; i < 2 * kPerThread; ++i)
			EXPECT_TRUE(shaders[i]->Create(system.get(), surface.get()));
	});
	for (int i = 0; i < kPerThread; ++i)
		EXPECT_TRUE(shaders[i]->Create(system.get(), surface.get()));
	other.join();
	for (const shared_ptr<SurfaceShader> &shader : shaders) {
		// Polls with a short wait on an empty future between the checks. Once IsReady returns
		// true, the programs must be visible to this thread, which the loop below relies on.
		while (!shader->IsReady())
			future<void>().wait_for(1);
		EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
		for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass)
			EXPECT_EQ(shader->GetProgram(false, pass) != nullptr, pass != RenderPass::DS_GBufferMRT4);
	}
	// All tasks are waited for before the recorded programs are counted and the workers deleted.
	tasks.WaitAllTasks();
	// Sixteen surfaces with 26 programs each make 416, so none was lost or compiled twice while
	// the workers ran side by side.
	EXPECT_EQ(renderer->TakePrograms().size(), size_t(2 * kPerThread * 26));
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

// The template is read once: a later change of the file is not seen, and a broken template stays.
TEST_F(SurfaceShaderGeneration, TemplatesAreParsedOnceAndKept) {
	// The text stops inside the source block, so parsing fails. It is saved under its own path to
	// leave the ordinary surface template alone.
	const char *broken = "variant { vertex { source %{";
	ASSERT_TRUE(filesystem.FileSave(string("@core/broken.i"), broken, std::strlen(broken)));
	log.Take();
	// A failed parse still gives a usable reference to a shader, one without variants. Callers
	// have to look at the variants to notice the failure.
	const core::Shader &first = GetSurfaceTemplate("@core/broken.i");
	EXPECT_EQ(Lines("error|").size(), 1u);
	EXPECT_TRUE(first.variants.empty());
	// The file is now valid, which makes the next check meaningful: a second read would succeed
	// and yield a variant.
	ASSERT_TRUE(filesystem.FileSave(string("@core/broken.i"), kStubTemplate, std::strlen(kStubTemplate)));
	const core::Shader &again = GetSurfaceTemplate("@core/broken.i");
	EXPECT_EQ(&again, &first);
	EXPECT_TRUE(again.variants.empty());
	// No new error line either: the second call returned the kept shader without parsing anything.
	EXPECT_TRUE(Lines("error|").empty());
	EXPECT_EQ(&GetSurfaceTemplate(kSurfaceTemplatePath), &GetSurfaceTemplate(kSurfaceTemplatePath));
}

} // namespace
} // namespace vx::render
