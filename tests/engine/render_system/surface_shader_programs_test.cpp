// Surface shaders compiled for real from the core template, its includes and the core surfaces,
// with test surfaces of every kind from an in-memory folder; then drawn pass by pass through the
// renderer, with the engine values set by hand, and read back from the compose target. One render
// system serves the whole program: every surface costs some 26 compilations.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/render_system/surface_shader.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx::render {
namespace {

constexpr int kSide = 64;

// Small surfaces that reach the template's branches.
const std::pair<const char *, const char *> kTestSurfaces[] = {
    {"@test/alpha_test.isl", "surface { alpha-test: true } variant { pixel { source %{ %opacity% = 0.6; %} } }"},
    {"@test/alpha_cut.isl", "surface { alpha-test: true } variant { pixel { source %{ %opacity% = 0.4; %} } }"},
    {"@test/alpha_blend.isl", "surface { blend: alpha } variant { pixel { source %{ %opacity% = 0.5; %} } }"},
    {"@test/additive.isl", "surface { blend: additive } variant { pixel { source %{ %constant% = vec3(0.1); %} } }"},
    {"@test/double_sided.isl",
     "surface { double-sided: true } variant { pixel { source %{ %diffuse% = vec3(0.5); %} } }"},
    {"@test/skinned.isl",
     "surface { skinned: true } variant { pixel { source %{ %diffuse% = vec3(0.8, 0.8, 0.8); %} } }"},
    {"@test/terrain.isl", "surface { terrain: true } variant { pixel { source %{ %diffuse% = vPixelColor0.rgb; %} } }"},
    {"@test/pixel_normal.isl", "variant { pixel { source %{ %normal% = vec3(0.0, 0.0, -2.0); %} } }"},
    {"@test/pixel_position.isl", "variant { pixel { source %{ %constant% = abs(vPixelPos) * 0.01; %} } }"},
    {"@test/vertex_position.isl",
     "variant { vertex { source %{ %position% = vPosition * 1.0; %normal% = vNormal; %} } }"},
    {"@test/textured.isl", "in { tex2D albedo; } variant { pixel { source %{ %diffuse% = texture(albedo, "
                           "vPixelUV0).rgb; %} } }"},
};

const char *const kCoreSurfaces[] = {"@core/surfaces/default.isl", "@core/surfaces/diffuse_specular.isl"};

using Rgba = std::array<int, 4>;

// One vertex of the hand-made quad: position, normal, bone indices and weights.
struct Vertex {
	float x, y, z;
	float nx, ny, nz;
	uint8_t bones[4];
	uint8_t weights[4];
};
static_assert(sizeof(Vertex) == 32);

class SurfaceShaderPrograms : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		vx::test::RegisterTypesOnce();
		log = std::make_unique<vx::test::RecordedLog>();
		SetFilesystem(&filesystem);
		shared_ptr<io::Memory> memory(new io::Memory);
		filesystem.Mount(memory.get(), "@test/");
		for (const auto &[path, text] : kTestSurfaces)
			filesystem.FileSave(string(path), text, std::strlen(text));
		renderer = new egl::Renderer;
		ASSERT_TRUE(renderer->Open(kSide, kSide, 32, vx::Window::Hidden));
		system = new RenderSystem;
		ASSERT_TRUE(system->Initialize(renderer.get()));
		ASSERT_TRUE(system->IsInitialized());
		log->Take();
	}
	static void TearDownTestSuite() {
		surfaces.clear();
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
		log.reset();
	}
	void SetUp() override {
		if (!system)
			GTEST_SKIP() << "the render system did not initialise";
	}

	static shared_ptr<core::Shader> Parse(const char *path) {
		shared_ptr<core::Shader> shader(new core::Shader);
		shader->name = path;
		EXPECT_TRUE(shader->Parse(filesystem.FileToString(string(path)).text())) << path;
		return shader;
	}
	// The surface prepared for the technique now set, kept for later tests of the same technique.
	static SurfaceShader *Prepared(const char *path) {
		const std::string key = std::string(path) + (system->GetRenderTechnique() ? " deferred" : " forward");
		shared_ptr<SurfaceShader> &surface = surfaces[key];
		if (!surface) {
			surface = new SurfaceShader(path);
			EXPECT_TRUE(surface->Create(system.get(), Parse(path).get()));
		}
		return surface.get();
	}
	// No compilation or link error since the last call.
	static void ExpectNoGlslErrors(const std::string &context) {
		for (const std::string &line : log->Take()) {
			EXPECT_EQ(line.find("compilation error"), std::string::npos) << context << ": " << line;
			EXPECT_EQ(line.find("link error"), std::string::npos) << context << ": " << line;
		}
	}

	// The quad z = 5, x and y from -5 to 5, facing the camera at the origin: it fills the view at
	// 90 degrees. Drawn with the pass's program into the cleared compose target.
	static Picture DrawQuad(gpu::Shader *program, bool with_bones = false, uint32_t picking_id = 0) {
		EXPECT_NE(program, nullptr);
		renderer->SetRenderTarget(system->GetComposeRenderTarget());
		renderer->SetViewport(fRect(0, 0, kSide, kSide));
		renderer->SetDefaultStates();
		renderer->Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
		EXPECT_TRUE(renderer->SetShader(program));
		const float ambient[3] = {1, 1, 1}, fog[3] = {0, 0, 0};
		renderer->SetShaderSystemBuiltins(0, iVector2{kSide, kSide}, 1, ambient, true, false, fog, 0, 0, nullptr);
		const Matrix4 identity = Matrix4::Identity;
		const Matrix44 projection = ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1));
		renderer->SetShaderTransformBuiltins(projection, identity, identity, &identity, &identity, nullptr, nullptr,
		                                     &identity, 1);
		renderer->SetShaderPickingIdBuiltin(picking_id);
		// The surface's variables at their declared defaults.
		renderer->SetShaderVariables(program->values.data(), uint32_t(program->values.size()));
		// Clockwise on screen, the engine's visible side.
		const uint8_t weight = with_bones ? 255 : 0;
		const Vertex vertices[] = {{-5, -5, 5, 0, 0, -1, {0, 0, 0, 0}, {weight, 0, 0, 0}},
		                           {-5, 5, 5, 0, 0, -1, {0, 0, 0, 0}, {weight, 0, 0, 0}},
		                           {5, 5, 5, 0, 0, -1, {0, 0, 0, 0}, {weight, 0, 0, 0}},
		                           {5, -5, 5, 0, 0, -1, {0, 0, 0, 0}, {weight, 0, 0, 0}}};
		const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
		gpu::VertexLayout layout;
		layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat, false);
		layout.AddAttribute(core::VertexAttribute::Normal, 3, gpu::ValueFloat, false);
		layout.AddAttribute(core::VertexAttribute::BoneIndex, 4, gpu::ValueUByte, false);
		layout.AddAttribute(core::VertexAttribute::BoneWeight, 4, gpu::ValueUByte, true);
		layout.End();
		shared_ptr<gpu::Buffer> vertex_buffer(
		    renderer->NewBuffer(vertices, sizeof(vertices), gpu::Buffer::Vertex, gpu::Buffer::Static));
		shared_ptr<gpu::Buffer> index_buffer(
		    renderer->NewBuffer(indices, sizeof(indices), gpu::Buffer::Index, gpu::Buffer::Static));
		gpu::DrawBuffers(*renderer, 6, index_buffer.get(), vertex_buffer.get(), layout);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		renderer->SetShader(nullptr);
		renderer->SetRenderTarget(nullptr);
		Picture picture;
		EXPECT_TRUE(renderer->CaptureTexture(system->GetComposeTexture(0), picture));
		return picture;
	}
	static Rgba At(const Picture &picture, int x, int y) {
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return {p[0], p[1], p[2], p[3]};
	}
	// Every channel within the tolerance at the centre and near the corners.
	static void ExpectPixels(const Picture &picture, Rgba expected, int tolerance, const std::string &context) {
		for (const auto &[x, y] : {std::pair{32, 32}, {2, 2}, {61, 2}, {2, 61}, {61, 61}}) {
			const Rgba drawn = At(picture, x, y);
			for (int c = 0; c < 4; ++c)
				EXPECT_LE(std::abs(drawn[c] - expected[c]), tolerance)
				    << context << " at " << x << "," << y << " channel " << c << ": " << drawn[c] << " for "
				    << expected[c];
		}
	}

	static inline std::unique_ptr<vx::test::RecordedLog> log;
	static inline io::Filesystem filesystem;
	static inline shared_ptr<egl::Renderer> renderer;
	static inline shared_ptr<RenderSystem> system;
	static inline std::map<std::string, shared_ptr<SurfaceShader>> surfaces;
};

// Every program of every kind of surface compiles and links in both techniques.
TEST_F(SurfaceShaderPrograms, EverySurfaceCompilesInBothTechniques) {
	std::vector<const char *> paths(std::begin(kCoreSurfaces), std::end(kCoreSurfaces));
	for (const auto &[path, text] : kTestSurfaces)
		paths.push_back(path);
	for (RenderSystem::RenderTechnique technique : {RenderSystem::TechniqueForward, RenderSystem::TechniqueDeferred}) {
		system->SetRenderTechnique(technique);
		ASSERT_EQ(system->GetRenderTechnique(), technique);
		for (const char *path : paths) {
			const std::string context = std::string(path) + (technique ? " deferred" : " forward");
			SurfaceShader *surface = Prepared(path);
			EXPECT_EQ(surface->GetState(), gpu::Resource::Ready) << context;
			const bool terrain = std::strstr(path, "terrain") != nullptr;
			uint32_t programs = 0;
			for (bool instanced : {false, true})
				for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass)
					if (gpu::Shader *program = surface->GetProgram(instanced, pass)) {
						++programs;
						EXPECT_TRUE(program->IsReady()) << context << " " << program->GetName().text();
						EXPECT_FALSE(program->IsFailed()) << context << " " << program->GetName().text();
					}
			// Deferred: blended surfaces are lit forward; every surface has its constant pass.
			const bool blended = surface->GetPass(IRenderable::ContextDefault) != RenderPass::Opaque;
			const uint32_t expected = technique == RenderSystem::TechniqueForward ? 26 : blended ? 28 : 12;
			EXPECT_EQ(programs, terrain ? expected / 2 : expected) << context;
			ExpectNoGlslErrors(context);
		}
	}
	system->SetRenderTechnique(RenderSystem::TechniqueForward);
}

// The passes that need nothing but the engine values, on the default material's surface.
TEST_F(SurfaceShaderPrograms, PassesDrawTheirHandComputedPixels) {
	system->SetRenderTechnique(RenderSystem::TechniqueForward);
	SurfaceShader *surface = Prepared("@core/surfaces/diffuse_specular.isl");
	ASSERT_EQ(surface->GetState(), gpu::Resource::Ready);
	// Window depth at z = 5 for near 0.1 and far 100: 0.5 (1 + (100 / 99.9) (1 - 0.1 / 5)) = 0.99049.
	const struct {
		const char *name;
		RenderPass::Shader pass;
		bool instanced;
		Rgba expected;
		int tolerance;
	} cases[] = {
	    {"constant: ambient 1 times diffuse 0.8", RenderPass::FS_Constant, false, {204, 204, 204, 255}, 1},
	    {"depth", RenderPass::Depth, false, {253, 253, 253, 255}, 1},
	    {"normal and depth", RenderPass::PP_NormalDepth, false, {128, 128, 0, 253}, 1},
	    {"velocity of a still scene", RenderPass::PP_Velocity, false, {128, 128, 0, 255}, 1},
	    {"picking", RenderPass::Picking, false, {1, 2, 3, 4}, 0},
	};
	for (const auto &c : cases)
		ExpectPixels(DrawQuad(surface->GetProgram(c.instanced, c.pass), false, 0x04030201), c.expected, c.tolerance,
		             c.name);
	ExpectNoGlslErrors("draws");
}

// Bone matrices are never uploaded: a skinned surface must still draw where the unskinned one does.
TEST_F(SurfaceShaderPrograms, ASkinnedSurfaceWithoutBonesDrawsUnskinned) {
	system->SetRenderTechnique(RenderSystem::TechniqueForward);
	SurfaceShader *skinned = Prepared("@test/skinned.isl");
	SurfaceShader *plain = Prepared("@core/surfaces/diffuse_specular.isl");
	ASSERT_EQ(skinned->GetState(), gpu::Resource::Ready);
	const Picture expected = DrawQuad(plain->GetProgram(false, RenderPass::FS_Constant));
	ExpectPixels(expected, {204, 204, 204, 255}, 1, "unskinned");
	for (bool with_bones : {false, true}) {
		const Picture drawn = DrawQuad(skinned->GetProgram(false, RenderPass::FS_Constant), with_bones);
		ExpectPixels(drawn, {204, 204, 204, 255}, 1, with_bones ? "skinned with bone data" : "skinned without");
	}
}

// The default surface is the template's defaults: white, unlit, opaque; alpha test cuts below it.
TEST_F(SurfaceShaderPrograms, TemplateDefaultsAndTheAlphaTest) {
	system->SetRenderTechnique(RenderSystem::TechniqueForward);
	ExpectPixels(DrawQuad(Prepared("@core/surfaces/default.isl")->GetProgram(false, RenderPass::FS_Constant)),
	             {255, 255, 255, 255}, 0, "default surface");
	// Opacity 0.6 passes the default threshold 0.5020.
	ExpectPixels(DrawQuad(Prepared("@test/alpha_test.isl")->GetProgram(false, RenderPass::FS_Constant)),
	             {255, 255, 255, 153}, 1, "alpha test passed");
	ExpectPixels(DrawQuad(Prepared("@test/alpha_cut.isl")->GetProgram(false, RenderPass::FS_Constant)), {0, 0, 0, 255},
	             0, "alpha test failed: the clear colour stays");
	// A pixel normal of any length comes out at unit length.
	ExpectPixels(DrawQuad(Prepared("@test/pixel_normal.isl")->GetProgram(false, RenderPass::PP_NormalDepth)),
	             {128, 128, 0, 253}, 1, "pixel normal");
}

} // namespace
} // namespace vx::render
