// Lit frames of the deferred technique on Mesa's software rasterizer: the geometry buffer, ambient,
// the light volumes (from inside and outside), their full-screen forms, shadows and fog, read back
// from the compose target and compared with the values the forward technique gives the same scene
// (computed by hand from the light model). The quad at z = 5 spans [-4, 4] so that the background
// shows around it.
#include "engine/io/filesystem.h"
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
#include <functional>
#include <string>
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
	Picture Frame(LightSystem *lights, const Color &ambient) {
		const Picture picture = scene.Frame(test::Renderables(renderable.get()), lights, ambient);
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
	};
	const Rgba blue_ambient = {51, 102, 204, 255};
	const Case cases[] = {
	    // Nothing was drawn at the corner: opaque black, not the unwritten compose texture.
	    {"ambient only", {}, kBlueAmbient, {{32, 32, blue_ambient}, {1, 1, {0, 0, 0, 255}}}},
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
	    // Half of the fog at z = 5: mix((0.2, 0.4, 0.8), (1, 0, 0), 0.5), blended by the fog's alpha,
	    // which blends the alpha too; the background stays.
	    {"fog", {}, kBlueAmbient, {{32, 32, {153, 51, 102, 191}}, {1, 1, {0, 0, 0, 255}}}, 2, 8},
	    // A fog without far distance draws nothing.
	    {"fog without range", {}, kBlueAmbient, {{32, 32, blue_ambient}}, 1, 0},
	};
	for (const Case &c : cases) {
		scene.system->SetFog(Color(1, 0, 0, 1), c.fog_near, c.fog_far);
		TestLightSystem lights;
		lights.lights = c.lights;
		const Picture picture = Frame(&lights, c.ambient);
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
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderPointLight, nullptr);
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderLinearLight, nullptr);
	ExpectPixelNear(test::PixelAt(Frame(&lights, kBlueAmbient), 32, 32), blue_ambient, 2, "no light programs");
	// Nothing composes the frame then: the compose target keeps the last frame.
	RenderSystemTestAccess::SetCoreShader(*scene.system, ShaderAmbient, nullptr);
	ExpectPixelNear(test::PixelAt(Frame(nullptr, kNoAmbient), 32, 32), blue_ambient, 2, "no ambient program");
}

} // namespace
} // namespace vx::render
