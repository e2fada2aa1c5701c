// Lit frames of the deferred technique on Mesa's software rasterizer: the geometry buffer, ambient,
// the light volumes (from inside and outside), their full-screen forms, shadows and fog, read back
// from the compose target and compared with the values the forward technique gives the same scene
// (computed by hand from the light model). The quad at z = 5 spans [-4, 4] so that the background
// shows around it.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/render_system/shadow_slices.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/light_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace vx::render {
namespace {

using test::kDegree;
using test::LitScene;
using test::PrimitiveRenderable;
using test::Rgba;
using test::TestLight;
using test::TestLightSystem;

const Color kNoAmbient(0, 0, 0, 1);
const Color kShadowAmbient(0.2f, 0.2f, 0.2f, 1);
const Color kBlueAmbient(0.25f, 0.5f, 1, 1);
const Color kBlue(0, 0, 1, 1);

using test::ExpectPixelNear;
using test::Grey;

class DeferredLights : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		ASSERT_TRUE(scene.Open(RenderSystem::TechniqueDeferred));
		ASSERT_EQ(scene.system->GetRenderTechnique(), RenderSystem::TechniqueDeferred);
		material = scene.system->LoadMaterial("@core/materials/default.mat", false);
		ASSERT_TRUE(material && material->IsDrawable());
	}
	void TearDown() override {
		renderable.reset();
		material.reset();
		scene.Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
		test::ExpectNoShaderErrors(log.Take());
	}

	void Scene(float receiver_z, float half, std::vector<Matrix4> boxes = {}) {
		renderable = new PrimitiveRenderable;
		renderable->items.push_back({&scene.quad, material.get(), test::QuadWorld(receiver_z, half)});
		for (const Matrix4 &box : boxes)
			renderable->items.push_back({&scene.box, material.get(), box});
	}
	Picture Frame(LightSystem *lights, const Color &ambient, const Color &background = Color(0, 0, 0, 1)) {
		const Picture picture = scene.Frame(test::Renderables(renderable.get()), lights, ambient, background);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		return picture;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	LitScene scene;
	shared_ptr<Material> material;
	shared_ptr<PrimitiveRenderable> renderable;
};

struct Pixel {
	int x, y;
	Rgba value;
};

// Each case: the lights, the ambient and the fog, and the pixels the forward technique gives.
TEST_F(DeferredLights, EachLightGivesTheForwardPixels) {
	Scene(5, 4);
	TestLight point4 = test::PointLight(Vector3(0, 0, 3), 4);
	TestLight point6 = test::PointLight(Vector3(0, 0, 0.5f), 6);
	TestLight point_aside = test::PointLight(Vector3(4, 0, 3), 3.5f);
	TestLight point0 = test::PointLight(Vector3(0, 0, 3), 0);
	TestLight spot = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 10);
	TestLight spot0 = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 0);
	TestLight linear60 = test::LinearLight(Vector3(std::sin(60 * kDegree), 0, std::cos(60 * kDegree)));
	struct Case {
		const char *name;
		std::vector<const TestLight *> lights;
		Color ambient;
		std::vector<Pixel> pixels;
		float fog_near = 0, fog_far = 0;
		Color background = Color(0, 0, 0, 1);
	};
	const Rgba blue_ambient = {51, 102, 204, 255};
	const Case cases[] = {
	    // Nothing was drawn at the corner: the opaque background, not the unwritten compose texture.
	    {"ambient only", {}, kBlueAmbient, {{32, 32, blue_ambient}, {1, 1, {0, 0, 0, 255}}}},
	    {"blue background", {}, kBlueAmbient, {{32, 32, blue_ambient}, {1, 1, {0, 0, 255, 255}}}, 0, 0, kBlue},
	    // The eye inside the volume: its far faces where the scene lies before them.
	    {"point of range 4", {&point4}, kNoAmbient, {{32, 32, Grey(102)}, {1, 1, {0, 0, 0, 255}}}},
	    // 0.8 x (1 - 4.5 / 6).
	    {"point of range 6 at the eye", {&point6}, kNoAmbient, {{32, 32, Grey(51)}}},
	    // The eye outside the volume: d = 2.217 at window x 51, beyond the range at the centre.
	    {"point aside", {&point_aside}, kNoAmbient, {{51, 32, Grey(67)}, {32, 32, Grey(0)}}},
	    {"point without range", {&point0}, kNoAmbient, {{32, 32, Grey(204)}}},
	    {"spot", {&spot}, kNoAmbient, {{32, 32, Grey(102)}}},
	    {"spot without range", {&spot0}, kNoAmbient, {{32, 32, Grey(204)}}},
	    {"linear at 60 degrees", {&linear60}, kNoAmbient, {{32, 32, Grey(102)}, {10, 50, Grey(102)}}},
	    {"point and linear add", {&point4, &linear60}, kNoAmbient, {{32, 32, Grey(204)}}},
	    {"ambient and point add", {&point4}, kBlueAmbient, {{32, 32, {153, 204, 255, 255}}, {1, 1, {0, 0, 0, 255}}}},
	    // Half of the fog at z = 5: mix((0.2, 0.4, 0.8), (1, 0, 0), 0.5), blended by the fog's alpha,
	    // which leaves the frame opaque; the background stays.
	    {"fog", {}, kBlueAmbient, {{32, 32, {153, 51, 102, 255}}, {1, 1, {0, 0, 255, 255}}}, 2, 8, kBlue},
	    // A fog without far distance draws nothing.
	    {"fog without range", {}, kBlueAmbient, {{32, 32, blue_ambient}}, 1, 0},
	};
	for (const Case &c : cases) {
		scene.system->SetFog(Color(1, 0, 0, 1), c.fog_near, c.fog_far);
		TestLightSystem lights;
		lights.lights = c.lights;
		const Picture picture = Frame(&lights, c.ambient, c.background);
		for (const Pixel &p : c.pixels)
			ExpectPixelNear(test::PixelAt(picture, p.x, p.y), p.value, 2,
			                std::string(c.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
	}
}

// Each point light's volume is placed at its light, whatever was drawn or lit before it: two small
// volumes either side, after a small box hidden behind the quad (drawn last, front to back), each
// light only the pixels it reaches (d = 1.001 at window x 51 and 12).
TEST_F(DeferredLights, PointVolumesAreDrawnWhereTheirLightsAre) {
	Scene(5, 4, {test::BoxWorld(Vector3(-0.2f, -0.2f, 6), Vector3(0.2f, 0.2f, 6.4f))});
	TestLight right = test::PointLight(Vector3(3, 0, 4), 1.5f);
	TestLight left = test::PointLight(Vector3(-3, 0, 4), 1.5f);
	TestLightSystem lights;
	lights.lights = {&right, &left};
	const Picture picture = Frame(&lights, kNoAmbient);
	for (const Pixel &p : {Pixel{51, 32, Grey(68)}, Pixel{12, 32, Grey(68)}, Pixel{32, 32, Grey(0)}})
		ExpectPixelNear(test::PixelAt(picture, p.x, p.y), p.value, 2,
		                "at " + std::to_string(p.x) + "," + std::to_string(p.y));
}

// Point lights are summed 64 at a time, the batches after the first over the pixels their ranges
// reach: lights placed anywhere among 130 others that reach nothing drawn (behind the quad) give
// the frame they give alone, within the rounding of one sum more. The lights off the centre line
// find a rectangle placed upside down or too small; the one around the eye has none.
TEST_F(DeferredLights, PointLightsPastTheFirstBatchAddAsTheFirst) {
	Scene(5, 4);
	TestLight point4 = test::PointLight(Vector3(0, 0, 3), 4);
	TestLight point6 = test::PointLight(Vector3(0, 0, 0.5f), 6);
	TestLight aside = test::PointLight(Vector3(4, 0, 3), 3.5f);
	TestLight upper_left = test::PointLight(Vector3(-3, 2, 4), 1.5f);
	TestLight lower_right = test::PointLight(Vector3(2.5f, -3, 4.5f), 1.2f);
	TestLight behind = test::PointLight(Vector3(0, 0, 20), 1);
	struct Case {
		const char *name;
		std::vector<std::pair<size_t, const TestLight *>> placed;
	};
	const Case cases[] = {
	    {"first and last of the first batch", {{0, &aside}, {63, &upper_left}}},
	    {"first of the second batch", {{64, &upper_left}}},
	    {"in three batches", {{10, &point4}, {64, &lower_right}, {100, &upper_left}, {129, &aside}}},
	    {"around the eye in the second batch", {{70, &point6}}},
	};
	for (const Case &c : cases) {
		TestLightSystem alone, among;
		among.lights.assign(130, &behind);
		for (const auto &[at, light] : c.placed) {
			alone.lights.push_back(light);
			among.lights[at] = light;
		}
		const Picture expected = Frame(&alone, kShadowAmbient);
		const Picture drawn = Frame(&among, kShadowAmbient);
		int lit = 0;
		for (int y = 0; y < test::kLitSceneSide; ++y)
			for (int x = 0; x < test::kLitSceneSide; ++x) {
				const Rgba want = test::PixelAt(expected, x, y);
				lit += want[0] > 52;
				ExpectPixelNear(test::PixelAt(drawn, x, y), want, 2,
				                std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y));
			}
		EXPECT_GT(lit, 50) << c.name << ": the lights light the quad";
	}
}

// A spot light seen from outside whose volume reaches past the far plane is drawn by its near
// faces, which also cover pixels the geometry buffer pass left alone this frame: right after a
// frame that drew the whole view (and had nothing to clear the buffer's colours for), they still
// show the background rather than the last frame's surface lit again.
TEST_F(DeferredLights, PixelsDrawnOnlyByAnEarlierFrameStayBackground) {
	Scene(5, 5);
	Frame(nullptr, kShadowAmbient);
	Scene(5, 2);
	TestLight spot = test::SpotLight(Matrix4::TranslationMatrix(Vector3(3, 0, 2)), 30 * kDegree, 10 * kDegree, 200);
	TestLightSystem lights{&spot};
	const Picture picture = Frame(&lights, kNoAmbient);
	for (const Pixel &p : {Pixel{60, 32, Grey(0)}, Pixel{56, 40, Grey(0)}, Pixel{1, 1, Grey(0)}})
		ExpectPixelNear(test::PixelAt(picture, p.x, p.y), p.value, 0,
		                "at " + std::to_string(p.x) + "," + std::to_string(p.y));
	int lit = 0;
	for (int x = 20; x < 46; ++x)
		lit += test::PixelAt(picture, x, 32)[0] > 10;
	EXPECT_GT(lit, 2) << "the spot lights the quad";
}

// The spot, point and linear shadow scenes of the forward technique, through the shadowed volume
// programs.
TEST_F(DeferredLights, ShadowedLightsGiveTheForwardShadows) {
	const Matrix4 occluder = test::BoxWorld(Vector3(1.5f, -0.5f, 2), Vector3(2.5f, 0.5f, 3));
	TestLight spot =
	    test::Shadowed(test::SpotLight(Matrix4::TranslationMatrix(Vector3(2, 0, 0)), 45 * kDegree, 5 * kDegree, 20));
	TestLight point = test::Shadowed(test::PointLight(Vector3(2, 0, 0), 20));
	TestLight linear = test::Shadowed(test::LinearLight(Vector3(0, std::sin(20 * kDegree), std::cos(20 * kDegree))));
	linear.values.shadow_range = 20;
	linear.values.shadow_split = Vector4(1, 1, 1, 1);
	struct Case {
		const char *name;
		const TestLight *light;
		float receiver_z;
		Matrix4 occluder;
		std::vector<Pixel> pixels;
	};
	const Case cases[] = {
	    {"spot", &spot, 5, occluder, {{44, 32, Grey(41)}, {19, 32, Grey(150)}}},
	    {"point", &point, 5, occluder, {{44, 32, Grey(41)}, {19, 32, Grey(150)}}},
	    {"linear",
	     &linear,
	     3,
	     test::BoxWorld(Vector3(-0.5f, -1, 1.8f), Vector3(0.5f, -0.2f, 2.2f)),
	     {{32, 32, Grey(41)}, {32, 50, Grey(233)}}},
	};
	for (const Case &c : cases) {
		Scene(c.receiver_z, c.receiver_z, {c.occluder});
		TestLightSystem lights{c.light};
		const Picture picture = Frame(&lights, kShadowAmbient);
		for (const Pixel &p : c.pixels)
			ExpectPixelNear(test::PixelAt(picture, p.x, p.y), p.value, 2,
			                std::string(c.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
	}
}

// Without a light system ambient still composes the frame; a light whose program cannot be made
// current is skipped rather than drawn with whatever program was current.
TEST_F(DeferredLights, MissingLightsAndProgramsLeaveAmbient) {
	Scene(5, 4);
	const Rgba blue_ambient = {51, 102, 204, 255};
	ExpectPixelNear(test::PixelAt(Frame(nullptr, kBlueAmbient), 32, 32), blue_ambient, 2, "no light system");

	TestLight point0 = test::PointLight(Vector3(0, 0, 3), 0);
	TestLight point4 = test::PointLight(Vector3(0, 0, 3), 4);
	TestLight linear = test::LinearLight(Vector3(0, 0, 1));
	TestLightSystem lights{&point0, &point4, &linear};
	const shared_ptr<gpu::Shader> point_program(scene.system->GetCoreShader(ShaderPointLight));
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderPointLight, nullptr);
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderLinearLight, nullptr);
	ExpectPixelNear(test::PixelAt(Frame(&lights, kBlueAmbient), 32, 32), blue_ambient, 2, "no light programs");
	// Nothing composes the frame then: it shows the background.
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderAmbient, nullptr);
	ExpectPixelNear(test::PixelAt(Frame(nullptr, kNoAmbient, kBlue), 32, 32), {0, 0, 255, 255}, 2,
	                "no ambient program");
	// The point lights then add over the background where they reach, as the other lights do.
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderPointLight, point_program.get());
	TestLight aside = test::PointLight(Vector3(4, 0, 3), 3.5f);
	TestLightSystem aside_only{&aside};
	const Picture picture = Frame(&aside_only, kNoAmbient, kBlue);
	ExpectPixelNear(test::PixelAt(picture, 51, 32), {67, 67, 255, 255}, 2, "a point light without ambient");
	ExpectPixelNear(test::PixelAt(picture, 32, 32), {0, 0, 255, 255}, 2, "beyond its range");
}

// Half as opaque, diffuse 0.4: lit by the linear light along +Z it shows 0.4 over half of what lies
// behind it.
const char *const kHalfTransparentSurface = "surface { blend: alpha } variant { pixel { source %{ "
                                            "%diffuse% = vec3(0.4); %opacity% = 0.5; %} } }";

// The same scenes drawn by a render system opened in each technique: both must give the same pixels.
class BothTechniques : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		memory = new io::Memory;
		ASSERT_TRUE(filesystem.Mount(memory.get(), "@test/"));
		const std::string material = "<Material Shader=\"@test/half.isl\"/>";
		ASSERT_TRUE(filesystem.FileSave(string("@test/half.isl"), kHalfTransparentSurface,
		                                std::strlen(kHalfTransparentSurface)));
		ASSERT_TRUE(filesystem.FileSave(string("@test/half.mat"), material.data(), material.size()));
	}
	void TearDown() override {
		Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
		test::ExpectNoShaderErrors(log.Take());
	}

	void Open(RenderSystem::RenderTechnique technique) {
		ASSERT_TRUE(scene.Open(technique));
		ASSERT_EQ(scene.system->GetRenderTechnique(), technique);
		diffuse = scene.system->LoadMaterial("@core/materials/default.mat", false);
		half = scene.system->LoadMaterial("@test/half.mat", false);
		ASSERT_TRUE(diffuse && diffuse->IsDrawable());
		ASSERT_TRUE(half && half->IsDrawable());
	}
	void Close() {
		renderable.reset();
		diffuse.reset();
		half.reset();
		if (scene.system)
			scene.Close();
	}
	// The quad at depth z spanning [-half_side, half_side], in its material's pass.
	void Add(float z, float half_side, Material *material) {
		if (!renderable)
			renderable = new PrimitiveRenderable;
		const RenderPass::Pass pass = material->GetSurfaceShader()->GetPass(IRenderable::ContextDefault);
		renderable->items.push_back({&scene.quad, material, test::QuadWorld(z, half_side), pass});
	}
	Picture Frame(LightSystem *lights, const Color &ambient, const Color &background,
	              const std::function<void()> &after_renderables = {}) {
		if (!renderable)
			renderable = new PrimitiveRenderable;
		const Picture picture =
		    scene.Frame(test::Renderables(renderable.get()), lights, ambient, background, after_renderables);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		return picture;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	LitScene scene;
	shared_ptr<Material> diffuse, half;
	shared_ptr<PrimitiveRenderable> renderable;
};

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || !a.GetData() || !b.GetData())
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

// Each case in both techniques: what lies beside the opaque surfaces the deferred technique lights
// from its geometry buffer.
TEST_F(BothTechniques, DrawTheSamePixels) {
	TestLight linear = test::LinearLight(Vector3(0, 0, 1));
	struct Case {
		const char *name;
		// Depth, half side, and whether half-transparent.
		std::vector<std::tuple<float, float, bool>> quads;
		std::vector<const TestLight *> lights;
		Color ambient;
		Color background;
		std::vector<Pixel> pixels;
		float fog_near = 0, fog_far = 0;
		// Drawn between the renderables and the frame's end.
		bool engine_cube = false;
	};
	const Rgba blue_ambient = {51, 102, 204, 255};
	const Case cases[] = {
	    // 0.5 x 0.4 + 0.5 x 0.8 in front of the lit quad; the lit quad alone beside it.
	    {"half-transparent quad over a lit one",
	     {{5.0f, 5.0f, false}, {4.0f, 2.0f, true}},
	     {&linear},
	     kNoAmbient,
	     kBlue,
	     {{32, 32, Grey(153)}, {5, 5, Grey(204)}}},
	    // Drawn with the constant program under white ambient: diffuse 0.8; the background beside.
	    {"simple graphic engine's cube",
	     {},
	     {},
	     kNoAmbient,
	     kBlue,
	     {{32, 32, Grey(204)}, {1, 1, {0, 0, 255, 255}}},
	     0,
	     0,
	     true},
	    {"background beside the quad",
	     {{5.0f, 4.0f, false}},
	     {},
	     kBlueAmbient,
	     kBlue,
	     {{32, 32, blue_ambient}, {1, 1, {0, 0, 255, 255}}, {62, 62, {0, 0, 255, 255}}}},
	    // Half of the red fog at z = 5 over (0.2, 0.4, 0.8); an opaque frame.
	    {"fog",
	     {{5.0f, 4.0f, false}},
	     {},
	     kBlueAmbient,
	     kBlue,
	     {{32, 32, {153, 51, 102, 255}}, {1, 1, {0, 0, 255, 255}}},
	     2,
	     8},
	};
	for (RenderSystem::RenderTechnique technique : {RenderSystem::TechniqueForward, RenderSystem::TechniqueDeferred}) {
		Open(technique);
		const test::Mesh cube = test::MakeMesh(*scene.renderer, true);
		shared_ptr<Geometry> geometry(new Geometry("cube"));
		geometry->display_lists.allocate(1);
		DisplayList &list = geometry->display_lists[0];
		list.index_count = cube.index_count;
		list.index_buffer = cube.indices;
		list.vertex_buffer = cube.vertices;
		list.vertex_layout = cube.layout;
		list.bounds = cube.bounds;
		list.material = diffuse;
		geometry->SetReady();
		for (const Case &c : cases) {
			const std::string context =
			    std::string(c.name) + (technique == RenderSystem::TechniqueForward ? " forward" : " deferred");
			renderable.reset();
			for (const auto &[z, side, half_transparent] : c.quads)
				Add(z, side, half_transparent ? half.get() : diffuse.get());
			scene.system->SetFog(Color(1, 0, 0, 1), c.fog_near, c.fog_far);
			TestLightSystem lights;
			lights.lights = c.lights;
			SimpleGraphicEngine engine;
			if (c.engine_cube)
				engine.Geometry(0, 0, 5, 0, 0, 0, 1, 1, 1, geometry.get());
			const Picture picture = Frame(&lights, c.ambient, c.background, [&] { engine.Draw(scene.system.get()); });
			for (const Pixel &p : c.pixels)
				ExpectPixelNear(test::PixelAt(picture, p.x, p.y), p.value, 2,
				                context + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
		}
		geometry.reset();
		Close();
	}
}

// A technique chosen after the surfaces loaded draws what it draws when chosen before: a forward
// frame, then deferred, then forward again; the same after the surface is loaded again under
// the deferred technique.
TEST_F(BothTechniques, ChangingTheTechniqueAfterLoadingDrawsTheSameFrames) {
	TestLight linear60 = test::LinearLight(Vector3(std::sin(60 * kDegree), 0, std::cos(60 * kDegree)));
	TestLight point4 = test::PointLight(Vector3(0, 0, 3), 4);
	TestLightSystem lights{&linear60, &point4};
	auto frame = [&] {
		renderable.reset();
		Add(5, 4, diffuse.get());
		Add(4, 2, half.get());
		return Frame(&lights, kBlueAmbient, kBlue);
	};
	Open(RenderSystem::TechniqueDeferred);
	const Picture deferred = frame();
	Close();

	Open(RenderSystem::TechniqueForward);
	const Picture forward = frame();
	// Both techniques draw the scene alike, within the rounding of their sums.
	for (int y = 0; y < test::kLitSceneSide; y += 7)
		for (int x = 0; x < test::kLitSceneSide; x += 7)
			ExpectPixelNear(test::PixelAt(deferred, x, y), test::PixelAt(forward, x, y), 2,
			                "deferred against forward at " + std::to_string(x) + "," + std::to_string(y));
	scene.system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	EXPECT_TRUE(SamePixels(frame(), deferred)) << "deferred after forward";
	scene.system->SetRenderTechnique(RenderSystem::TechniqueForward);
	EXPECT_TRUE(SamePixels(frame(), forward)) << "forward again";

	for (const char *path : {"@core/surfaces/diffuse_specular.isl", "@test/half.isl"}) {
		scene.system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
		scene.system->RefreshCacheEntry(path);
		ASSERT_TRUE(diffuse->IsDrawable() && half->IsDrawable()) << path;
		EXPECT_TRUE(SamePixels(frame(), deferred)) << "deferred after loading " << path << " again";
		scene.system->SetRenderTechnique(RenderSystem::TechniqueForward);
		EXPECT_TRUE(SamePixels(frame(), forward)) << "forward after loading " << path << " again under deferred";
	}
}

} // namespace
} // namespace vx::render
