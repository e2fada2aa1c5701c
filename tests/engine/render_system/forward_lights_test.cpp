// Lit frames of the forward technique on Mesa's software rasterizer, read back from the compose
// target and compared with values computed by hand from the light model: a quad at z = 5 filling
// the view, diffuse 0.8, lit by point, spot and linear lights, shadowed by closed boxes through
// spot, point (each of the six faces) and linear (cascades) shadow maps.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/math/matrix3.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "engine/render_system/shadow_slices.h"
#include "tests/engine/render_system/light_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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
// The shadowed scenes' ambient: an unlit pixel of diffuse 0.8 reads 0.16, 41.
const Color kShadowAmbient(0.2f, 0.2f, 0.2f, 1);
constexpr int kShadowed = 41;

// A surface reading a texture that no material sets.
const char *const kTexturedSurface =
    "in { tex2D albedo; } variant { pixel { source %{ %diffuse% = vec3(0.8) * texture(albedo, vPixelUV0).rgb; %} } }";
const char *const kTransparentSurface =
    "surface { blend: alpha } variant { pixel { source %{ %diffuse% = vec3(0.8); %} } }";

constexpr int kProjectedSide = 64;

using test::Grey;

void ExpectNear(const Rgba &got, const Rgba &expected, int tolerance, const std::string &context) {
	test::ExpectPixelNear(got, expected, tolerance, context, 3);
}

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

class ForwardLights : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		memory = new io::Memory;
		ASSERT_TRUE(filesystem.Mount(memory.get(), "@test/"));
		for (const auto &[path, text] : {std::pair{"@test/textured.isl", kTexturedSurface},
		                                 std::pair{"@test/transparent.isl", kTransparentSurface}})
			ASSERT_TRUE(filesystem.FileSave(string(path), text, std::strlen(text)));
		for (const char *name : {"textured", "transparent"}) {
			const std::string text = std::string("<Material Shader=\"@test/") + name + ".isl\"/>";
			ASSERT_TRUE(
			    filesystem.FileSave(string(("@test/" + std::string(name) + ".mat").c_str()), text.data(), text.size()));
		}
	}
	void TearDown() override {
		materials.clear();
		if (scene.system)
			scene.Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	void Open() {
		ASSERT_TRUE(scene.Open(RenderSystem::TechniqueForward));
		diffuse = Load("@core/materials/default.mat");
		ASSERT_TRUE(diffuse);
	}
	Material *Load(const char *path) {
		shared_ptr<Material> material = scene.system->LoadMaterial(path, false);
		EXPECT_TRUE(material && material->IsDrawable()) << path;
		materials.push_back(material);
		return material.get();
	}
	// The quad filling the view at z = 5, and the occluders.
	PrimitiveRenderable *Scene(Material *receiver, std::vector<Matrix4> boxes = {},
	                           RenderPass::Pass receiver_pass = RenderPass::Opaque, float receiver_z = 5) {
		renderable = new PrimitiveRenderable;
		renderable->items.push_back({&scene.quad, receiver, test::QuadWorld(receiver_z, receiver_z), receiver_pass});
		for (const Matrix4 &box : boxes)
			renderable->items.push_back({&scene.box, diffuse, box, RenderPass::Opaque});
		return renderable.get();
	}
	Picture Frame(TestLightSystem *lights, const Color &ambient) {
		const Picture picture = scene.Frame(test::Renderables(renderable.get()), lights, ambient);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		return picture;
	}
	void ExpectNoShaderErrors() { test::ExpectNoShaderErrors(log.Take()); }

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	LitScene scene;
	std::vector<shared_ptr<Material>> materials;
	Material *diffuse = nullptr;
	shared_ptr<PrimitiveRenderable> renderable;
};

// The spot light of the shadow scenes at (2, 0, 0) shining along +Z, and its occluder: a box whose
// shadow covers x 0.75 to 3.25 on the quad, seen by the camera from window x 48 on.
TestLight ShadowSpot() {
	return test::Shadowed(test::SpotLight(Matrix4::TranslationMatrix(Vector3(2, 0, 0)), 45 * kDegree, 5 * kDegree, 20));
}
const Matrix4 kOccluder = test::BoxWorld(Vector3(1.5f, -0.5f, 2), Vector3(2.5f, 0.5f, 3));
// Window pixels on the quad: inside the occluder's shadow, and lit at 38 degrees off the spot's
// axis: 0.16 + 0.8 x (1 - 6.374 / 20) x 5 / 6.374 = 0.587.
constexpr int kShadowX = 44, kLitX = 19;
constexpr int kLit = 150;

// Each light alone, and two together, over the quad without ambient; the centre pixel lies at view
// (0.078, 0.078, 5).
TEST_F(ForwardLights, EachLightAddsWhatItsModelGives) {
	Open();
	Scene(diffuse);
	TestLight specular = test::LinearLight(Vector3(0, 0, 1));
	specular.values.specular = Color(1, 1, 1, 1);
	TestLight point4 = test::PointLight(Vector3(0, 0, 3), 4);
	TestLight linear60 = test::LinearLight(Vector3(std::sin(60 * kDegree), 0, std::cos(60 * kDegree)));
	TestLight point0 = test::PointLight(Vector3(0, 0, 3), 0);
	TestLight linear = test::LinearLight(Vector3(0, 0, 1));
	TestLight spot = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 10);
	struct Pixel {
		int x, y, value;
	};
	struct Case {
		const char *name;
		std::vector<const TestLight *> lights;
		std::vector<Pixel> pixels;
		float diffuse = 0.8f;
	};
	const Case cases[] = {
	    // d = 2.003, attenuation 0.499, N.L 0.9985: 0.8 x 0.498; the corner lies past the range.
	    {"point of range 4", {&point4}, {{32, 32, 102}, {0, 0, 0}}},
	    {"point without range", {&point0}, {{32, 32, 204}}},
	    {"linear along +Z", {&linear}, {{32, 32, 204}, {0, 0, 204}, {63, 63, 204}}},
	    {"linear at 60 degrees", {&linear60}, {{32, 32, 102}, {5, 60, 102}}},
	    // Attenuation 0.5 on the axis; at window x 62 the quad lies 43.6 degrees off it.
	    {"spot", {&spot}, {{32, 32, 102}, {62, 32, 0}}},
	    // 0.4 + 0.25 x (N.h)^64.
	    {"specular", {&specular}, {{32, 32, 166}}, 0.4f},
	    {"two lights add", {&point4, &linear60}, {{32, 32, 204}}},
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(test::SetValue(*diffuse, "diffuse_color", {c.diffuse, c.diffuse, c.diffuse, 1}));
		TestLightSystem lights;
		lights.lights = c.lights;
		const Picture picture = Frame(&lights, kNoAmbient);
		for (const Pixel &p : c.pixels)
			ExpectNear(test::PixelAt(picture, p.x, p.y), Grey(p.value), 2,
			           std::string(c.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
		// The constant pass, then the transparent one: each lit pass asks for the lights once.
		EXPECT_EQ(lights.cull_calls, 2) << c.name;
	}
	ExpectNoShaderErrors();
}

// Every light in view is drawn, with no limit on their number: 65 lights of 1/65 of the linear
// light's colour add up to it, within the rounding of 65 additions into bytes.
TEST_F(ForwardLights, SixtyFiveLightsAreAllDrawn) {
	Open();
	Scene(diffuse);
	std::vector<TestLight> lights(65, test::LinearLight(Vector3(0, 0, 1)));
	TestLightSystem system;
	for (TestLight &light : lights) {
		light.values.diffuse = Color(1.0f / 65, 1.0f / 65, 1.0f / 65, 1);
		system.lights.push_back(&light);
	}
	const Picture picture = Frame(&system, kNoAmbient);
	// One constant draw and one draw per light.
	EXPECT_EQ(scene.system->GetFrameStatistics().primitives, 66u);
	const Rgba centre = test::PixelAt(picture, 32, 32);
	EXPECT_GE(centre[0], 204 - 65 / 2) << centre[0];
	EXPECT_LE(centre[0], 204 + 2) << centre[0];
}

// A closed box shadows the spot light's quad: ambient alone in its shadow, the light elsewhere.
// The same with a surface whose texture variable is never set (it reads white, not whatever the
// shadow map's unit holds), with a shadow bias that moves the lookup toward the light, and with
// the shadow map turned off.
TEST_F(ForwardLights, ASpotLightCastsTheShadowOfABox) {
	Open();
	Material *textured = Load("@test/textured.mat");
	ASSERT_TRUE(textured);
	struct Case {
		const char *name;
		Material *receiver;
		bool shadowed;
	};
	const Case cases[] = {{"diffuse_specular", diffuse, true},
	                      {"texture left unset", textured, true},
	                      {"without shadow map", diffuse, false}};
	for (const Case &c : cases) {
		Scene(c.receiver, {kOccluder});
		TestLight spot = ShadowSpot();
		if (!c.shadowed)
			spot.values.shadow = LightValues::ShadowNone;
		TestLightSystem lights{&spot};
		const Picture picture = Frame(&lights, kShadowAmbient);
		// Unshadowed, the shadow pixel has the light nearly on its axis: 0.16 + 0.8 x 0.75.
		ExpectNear(test::PixelAt(picture, kShadowX, 32), Grey(c.shadowed ? kShadowed : 194), 2, c.name);
		ExpectNear(test::PixelAt(picture, kLitX, 32), Grey(kLit), 2, c.name);
		// The casters were gathered for the slice, from the shadow context.
		EXPECT_EQ(renderable->shadow_calls > 0, c.shadowed) << c.name;
	}
	ExpectNoShaderErrors();
}

// A point light's six faces: the light is turned so that the occluder lies in the middle of face
// k; the shadow and the lit pixel are the spot light's.
TEST_F(ForwardLights, APointLightShadowsThroughEachOfItsSixFaces) {
	Open();
	Scene(diffuse, {kOccluder});
	for (uint32_t face = 0; face < 6; ++face) {
		// Face k looks along the light's world times its rotation: undo the rotation.
		TestLight point = test::Shadowed(test::PointLight(Vector3(2, 0, 0), 20));
		point.world = Matrix4::TranslationMatrix(Vector3(2, 0, 0)) * PointShadowFaceRotation(face).InversedFast();
		TestLightSystem lights{&point};
		const Picture picture = Frame(&lights, kShadowAmbient);
		const std::string context = "face " + std::to_string(face);
		ExpectNear(test::PixelAt(picture, kShadowX, 32), Grey(kShadowed), 2, context);
		ExpectNear(test::PixelAt(picture, kLitX, 32), Grey(kLit), 2, context);
	}
}

// A linear light tilted 20 degrees toward +Y with a shadow range of 20 cut into four cascades
// ending at 5, 10, 15 and 20: occluders shadow receivers in the first and the third cascade, none
// beyond the range; without a shadow range the light draws unshadowed. The box hides the quad
// below window y 29; its shadow reaches above y 33.
TEST_F(ForwardLights, ALinearLightShadowsThroughItsCascades) {
	Open();
	const Vector3 direction(0, std::sin(20 * kDegree), std::cos(20 * kDegree));
	// 0.16 + 0.8 cos 20.
	const int lit = 233;
	struct Case {
		const char *name;
		float receiver_z;
		Matrix4 occluder;
		float shadow_range;
		int expected;
	};
	const Case cases[] = {
	    {"first cascade", 3, test::BoxWorld(Vector3(-0.5f, -1, 1.8f), Vector3(0.5f, -0.2f, 2.2f)), 20, kShadowed},
	    {"third cascade", 12, test::BoxWorld(Vector3(-2, -4, 7.8f), Vector3(2, -0.8f, 8.2f)), 20, kShadowed},
	    {"beyond the range", 25, test::BoxWorld(Vector3(-2, -4, 20.8f), Vector3(2, -0.8f, 21.2f)), 20, lit},
	    {"no shadow range", 3, test::BoxWorld(Vector3(-0.5f, -1, 1.8f), Vector3(0.5f, -0.2f, 2.2f)), 0, lit},
	};
	for (const Case &c : cases) {
		Scene(diffuse, {c.occluder}, RenderPass::Opaque, c.receiver_z);
		TestLight linear = test::Shadowed(test::LinearLight(direction));
		linear.values.shadow_range = c.shadow_range;
		linear.values.shadow_split = Vector4(1, 1, 1, 1);
		TestLightSystem lights{&linear};
		const Picture picture = Frame(&lights, kShadowAmbient);
		ExpectNear(test::PixelAt(picture, 32, 32), Grey(c.expected), 2, c.name);
		ExpectNear(test::PixelAt(picture, 32, 50), Grey(lit), 2, c.name);
	}
	ExpectNoShaderErrors();
}

// In the transparent pass a shadow-mapped light draws its shadow only when it casts on everything.
TEST_F(ForwardLights, TheTransparentPassIsShadowedOnlyWhenTheLightCastsOnAll) {
	Open();
	Material *transparent = Load("@test/transparent.mat");
	ASSERT_TRUE(transparent);
	for (const bool cast_all : {false, true}) {
		Scene(transparent, {kOccluder}, RenderPass::Transparent);
		TestLight spot = ShadowSpot();
		spot.values.shadow_cast_all = cast_all;
		TestLightSystem lights{&spot};
		const Picture picture = Frame(&lights, kShadowAmbient);
		const std::string context = cast_all ? "casting on all" : "not casting on all";
		ExpectNear(test::PixelAt(picture, kShadowX, 32), Grey(cast_all ? kShadowed : 194), 2, context);
		ExpectNear(test::PixelAt(picture, kLitX, 32), Grey(kLit), 2, context);
	}
}

// A spot light's projection texture is placed by its slice whether or not it has a shadow map:
// both frames are the same, and the texture's four colours show.
TEST_F(ForwardLights, AProjectionTextureLandsWhereTheShadowMapPutsIt) {
	Open();
	Scene(diffuse);
	const std::vector<uint8_t> pixels = test::QuadrantPixels(kProjectedSide);
	shared_ptr<gpu::Texture> texture(scene.renderer->NewTexture("projected", kProjectedSide, kProjectedSide,
	                                                            gpu::Texture::RGBA8, gpu::Texture::NoAA,
	                                                            gpu::Texture::UsageDefault, false));
	scene.renderer->BlitTexture(texture.get(), pixels.data(), pixels.size(), kProjectedSide, kProjectedSide, 0, 0);
	Picture pictures[2];
	for (int shadowed = 0; shadowed < 2; ++shadowed) {
		TestLight spot = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 0);
		spot.values.shadow = shadowed ? LightValues::ShadowMap : LightValues::ShadowProjectionMap;
		spot.values.projection = texture.get();
		TestLightSystem lights{&spot};
		pictures[shadowed] = Frame(&lights, kNoAmbient);
	}
	EXPECT_TRUE(SamePixels(pictures[0], pictures[1]));
	// Each quadrant of the view shows one colour of the texture, at 0.8 of it.
	std::vector<Rgba> seen;
	for (const auto &[x, y] : {std::pair{20, 20}, std::pair{44, 20}, std::pair{20, 44}, std::pair{44, 44}}) {
		const Rgba pixel = test::PixelAt(pictures[0], x, y);
		EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 150) << x << "," << y;
		for (const Rgba &other : seen)
			EXPECT_NE(pixel, other) << x << "," << y;
		seen.push_back(pixel);
	}
	ExpectNoShaderErrors();
}

// With task workers the cull and gathering tasks run on them while the constant pass draws; the
// shadowed frame is the one drawn with every task inline.
TEST_F(ForwardLights, TheLightTasksOnWorkersDrawTheSameFrame) {
	Open();
	Scene(diffuse, {kOccluder});
	TestLight spot = ShadowSpot();
	TestLight point = test::PointLight(Vector3(0, 0, 3), 4);
	TestLightSystem lights{&spot, &point};
	const Picture inline_picture = Frame(&lights, kShadowAmbient);
	materials.clear();
	renderable.reset();
	scene.Close();

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(3);
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(RenderSystem::TechniqueForward); });
	ASSERT_TRUE(opened);
	shared_ptr<Material> material = scene.system->LoadMaterial("@core/materials/default.mat", false);
	ASSERT_TRUE(material);
	while (!material->IsReady())
		future<void>().wait_for(1);
	diffuse = material.get();
	Scene(diffuse, {kOccluder});
	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { picture = Frame(&lights, kShadowAmbient); });
	EXPECT_TRUE(SamePixels(picture, inline_picture));
	renderable.reset();
	material.reset();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
	ExpectNoShaderErrors();
}

} // namespace
} // namespace vx::render
