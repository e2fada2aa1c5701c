// Terrains drawn by the scene over a real OpenGL core context: a terrain of size (64, 8, 64) on a
// node, a 256 x 256 16-bit heightmap and a terrain surface whose unlit colour tells the terrain's
// quadrant, seen from above through an orthographic camera of size 128 (two units per pixel), so
// that the terrain covers the 32 x 32 pixels in the middle. Heights are read back with PickWorld.
#include "engine/io/cfile.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/rendering/scene_picking.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/io/temporary_directory.h"
#include "tests/engine/scene/render/scene_render_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using render::test::PixelAt;
using render::test::Rgba;

constexpr float kPi = 3.14159265358979f;
const Rgba kBackground = {0, 0, 0, 255};
// 20 above the centre, looking straight down.
const Matrix4 kFromAbove = Matrix4::TransformationMatrix(Vector3(0, 20, 0), Vector3(kPi / 2, 0, 0));

// Red where the terrain's U is above one half (+X), green where V is (+Z), blue always.
const char *const kQuadrantSurface = "surface { terrain: true } variant { pixel { source %{"
                                     " %diffuse% = vec3(0.0);"
                                     " %constant% = vec3(step(0.5, vPixelUV0.x), step(0.5, vPixelUV0.y), 1.0);"
                                     " %} } }";

// White and lit.
const char *const kLitSurface = "surface { terrain: true } variant { pixel { source %{ %diffuse% = vec3(1.0); %} } }";

// The colour the surface gives at a terrain position.
Rgba QuadrantColour(float x, float z) { return {x > 0 ? 255 : 0, z > 0 ? 255 : 0, 255, 255}; }

class TerrainPixels : public test::SceneRenderFixture {
protected:
	void SetUp() override {
		SceneRenderFixture::SetUp();
		ASSERT_FALSE(folder.path.empty());
		filesystem.Mount(new io::CFile(folder.path.c_str(), true));
		WriteHostFile(folder / "quadrants.isl", kQuadrantSurface);
		WriteHostFile(folder / "lit.isl", kLitSurface);
	}

	// A heightmap file of width x height 16-bit samples.
	void WriteHeightmap(const std::string &name, uint32_t width, uint32_t height,
	                    const std::function<uint16_t(uint32_t, uint32_t)> &sample) {
		std::string bytes(size_t(width) * height * 2, '\0');
		for (uint32_t z = 0; z < height; ++z)
			for (uint32_t x = 0; x < width; ++x) {
				const uint16_t value = sample(x, z);
				std::memcpy(&bytes[(size_t(z) * width + x) * 2], &value, 2);
			}
		WriteHostFile(folder / name, bytes);
	}

	// The scene with its camera looking straight down from 20 above the centre and the terrain,
	// both placed by placement; committed, and waited for until the terrain can draw.
	void BuildScene(const std::string &heightmap, uint32_t resolution = 256, const Matrix4 &placement = Matrix4(),
	                bool orthographic = true, const Matrix4 &view = kFromAbove, const char *surface = "quadrants.isl") {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new CameraSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new LightSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new RenderableSystem(renderer.system.get())));
		environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 0, 1));
		environment->SetAmbientIntensity(0);
		scene->AddComponent(environment.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform(placement * view));
		camera = new Camera;
		camera->SetOrthographic(orthographic);
		camera->SetOrthographicSize(128);
		eye->AddComponent(camera.get());
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		ground = new Node("ground");
		ground->AddComponent(new Transform(placement));
		terrain = new Terrain;
		ground->AddComponent(terrain.get());
		terrain->SetSize(Vector3(64, 8, 64));
		terrain->SetHeightmapResolution(iVector2(int32_t(resolution), int32_t(resolution)));
		terrain->SetHeightmapBpp(16);
		terrain->SetHeightmap(heightmap.c_str());
		terrain->SetSurfaceShader(surface);
		scene->AddNode(ground.get());
		scene->Commit();
		scene->WaitCommit();
		WaitUntilDrawable();
	}
	void WaitUntilDrawable() {
		const TerrainRenderable &drawn = *terrain->GetTerrainRenderable();
		for (;;) {
			const render::SurfaceShader *surface = drawn.surface_shader.get();
			if (surface && surface->IsReady() && terrain->GetState() == Ready)
				break;
			future<void>().wait_for(1);
		}
		ASSERT_FALSE(drawn.surface_shader->IsFailed());
		// The meshes are queued after the texture, on the same worker: a frame after both waits
		// for nothing.
		if (tasks)
			OnRenderer([] {});
	}
	void ReleaseScene() override {
		if (!scene)
			return;
		scene->Dispose();
		scene.reset();
		environment.reset();
		eye.reset();
		ground.reset();
		camera.reset();
		terrain.reset();
		picking.reset();
	}

	Picture Frame() { return FrameOf(*scene); }

	// The world height under a pixel of the last frame, through the scene's picking pass.
	float HeightAt(int x, int y) {
		if (!picking)
			picking = std::make_unique<ScenePicking>(renderer.system.get());
		EXPECT_TRUE(picking->Prepare(*scene, false, true).get());
		Vector3 world;
		EXPECT_TRUE(picking->PickWorld(*scene, float(x) + 0.5f, float(y) + 0.5f, world));
		return world.y;
	}

	// The terrain covers the pixels 16 ... 47 both ways, in its quadrants' colours, and the
	// background the rest, exactly.
	void ExpectTheSquare(const Picture &picture) {
		ASSERT_EQ(picture.GetWidth(), 64u);
		int wrong = 0;
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x) {
				const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
				// Window y grows up the screen, which the camera turned down shows as +Z.
				const Rgba want = inside ? QuadrantColour(float(x) - 31.5f, float(y) - 31.5f) : kBackground;
				if (PixelAt(picture, x, y) != want && ++wrong <= 8)
					ADD_FAILURE() << "pixel " << x << ", " << y;
			}
		EXPECT_EQ(wrong, 0);
	}

	::TemporaryDirectory folder;
	shared_ptr<Scene> scene;
	shared_ptr<Environment> environment;
	shared_ptr<Node> eye, ground;
	shared_ptr<Camera> camera;
	shared_ptr<Terrain> terrain;
	std::unique_ptr<ScenePicking> picking;
};

// Every sample 32768: the square in its four colours and the background outside, and the picked
// height 8 · 32768 / 65535 at the centre of each quadrant.
TEST_F(TerrainPixels, AFlatTerrainCoversItsSquare) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("flat.raw", 256, 256, [](uint32_t, uint32_t) { return 32768; });
	BuildScene("flat.raw");
	ExpectTheSquare(Frame());
	for (const auto &[x, y] : {std::pair{24, 24}, {40, 40}, {31, 32}})
		EXPECT_NEAR(HeightAt(x, y), 8.f * 32768 / 65535, 0.01f) << x << ", " << y;
	render::test::ExpectNoShaderErrors(log.Take());
}

// The left half of the samples 0 and the right half 65535: the same square, height 0 left of the
// step and 8 right of it.
TEST_F(TerrainPixels, AStepShowsInThePickedHeights) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("step.raw", 256, 256, [](uint32_t x, uint32_t) { return x < 128 ? 0 : 65535; });
	BuildScene("step.raw");
	ExpectTheSquare(Frame());
	for (int y : {20, 31, 44}) {
		EXPECT_NEAR(HeightAt(20, y), 0.f, 0.01f);
		EXPECT_NEAR(HeightAt(30, y), 0.f, 0.01f);
		EXPECT_NEAR(HeightAt(33, y), 8.f, 0.01f);
		EXPECT_NEAR(HeightAt(44, y), 8.f, 0.01f);
	}
}

// The terrain's node moved by (1000, 0, 0) and turned 90 degrees about Y, the camera moved and
// turned along with it: the same picture, and the step where it was. A terrain culled or refined
// at the origin would not show.
TEST_F(TerrainPixels, AMovedAndTurnedNodeGivesTheSamePicture) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("step.raw", 256, 256, [](uint32_t x, uint32_t) { return x < 128 ? 0 : 65535; });
	const Matrix4 placement = Matrix4::TransformationMatrix(Vector3(1000, 0, 0), Vector3(0, kPi / 2, 0));
	BuildScene("step.raw", 256, placement);
	ExpectTheSquare(Frame());
	EXPECT_NEAR(HeightAt(24, 31), 0.f, 0.01f);
	EXPECT_NEAR(HeightAt(40, 31), 8.f, 0.01f);
	// A perspective camera refines: still the same.
	ReleaseScene();
	BuildScene("step.raw", 256, placement, false);
	const Picture seen = Frame();
	EXPECT_EQ(PixelAt(seen, 32, 32), QuadrantColour(1, 1));
	EXPECT_EQ(PixelAt(seen, 0, 0), QuadrantColour(-1, -1));
}

// A terrain at the origin drawn after one moved by (1000, 0, 0) in a scene before: the renderer
// still holds the moved world when the next frame's draws begin, and the terrain at the origin must
// send its identity rather than take it as already sent.
TEST_F(TerrainPixels, ATerrainAtTheOriginAfterAMovedOne) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("flat.raw", 256, 256, [](uint32_t, uint32_t) { return 32768; });
	BuildScene("flat.raw", 256, Matrix4::TranslationMatrix(Vector3(1000, 0, 0)));
	ExpectTheSquare(Frame());
	ReleaseScene();
	BuildScene("flat.raw");
	ExpectTheSquare(Frame());
}

// A perspective camera 5 above the -Z edge looking across a gentle ramp at 30 degrees down: the
// patches grow with distance, and with threshold 8 a patch's outer ring of quads is a few pixels
// wide near the viewer. Border strips close every edge between levels, so the ground below the
// far edge shows no background (without the strips about a hundred pixels would). The same with
// max recursion 0 (one patch) and with 4 workers, where the bytes equal the inline frame's.
TEST_F(TerrainPixels, DetailChangesLeaveNoCracks) {
	const auto ramp = [](uint32_t x, uint32_t z) { return uint16_t(x * 40 + (z % 16) * 600); };
	// The rows below the far edge's horizon.
	auto covered = [&](const Picture &picture) {
		int background = 0;
		for (int y = 0; y < 40; ++y)
			for (int x = 0; x < 64; ++x)
				background += PixelAt(picture, x, y) == kBackground;
		return background;
	};
	Picture inline_picture;
	for (int workers : {0, 4}) {
		SCOPED_TRACE(std::to_string(workers) + " workers");
		OpenRenderer(workers);
		ASSERT_FALSE(HasFatalFailure());
		WriteHeightmap("ramp.raw", 256, 256, ramp);
		BuildScene("ramp.raw", 256, Matrix4(), false,
		           Matrix4::TransformationMatrix(Vector3(0, 5, -30), Vector3(kPi / 6, 0, 0)));
		terrain->SetPatchSubdivisionThreshold(8);
		terrain->SetMinPrecision(0.01f);
		Frame();
		const Picture picture = Frame();
		EXPECT_EQ(covered(picture), 0);
		if (workers == 0) {
			inline_picture = picture;
			terrain->SetMaxRecursion(0);
			Frame();
			EXPECT_EQ(covered(Frame()), 0);
		} else {
			for (int y = 0; y < 64; y += 7)
				for (int x = 0; x < 64; x += 7)
					EXPECT_EQ(PixelAt(picture, x, y), PixelAt(inline_picture, x, y)) << x << ", " << y;
		}
		ReleaseScene();
		cube.reset();
		if (tasks) {
			OnRenderer([&] { Close(); });
			tasks->WaitAllTasks();
			tasks->DeleteWorkers();
			SetTaskSystem(nullptr);
			tasks.reset();
		} else {
			Close();
		}
	}
}

// A heightmap of 100 x 100 samples, all at the top: the pyramid's cells each take their nearest
// sample, so no box is culled below the surface; the square is whole and its height 8.
TEST_F(TerrainPixels, ANarrowHeightmapCullsNothingWrongly) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("narrow.raw", 100, 100, [](uint32_t, uint32_t) { return 65535; });
	BuildScene("narrow.raw", 100);
	terrain->SetPatchSubdivisionThreshold(1);
	terrain->SetMinPrecision(0.01f);
	ExpectTheSquare(Frame());
	EXPECT_NEAR(HeightAt(24, 40), 8.f, 0.01f);
}

// A surface shader that is missing, that is no terrain surface, or that is still being prepared
// draws nothing and breaks nothing.
TEST_F(TerrainPixels, NoTerrainSurfaceDrawsNothing) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("flat.raw", 256, 256, [](uint32_t, uint32_t) { return 32768; });
	WriteHostFile(folder / "plain.isl", "surface { } variant { pixel { source %{ %constant% = vec3(1.0); %} } }");
	for (const char *surface : {"plain.isl", "missing.isl"}) {
		SCOPED_TRACE(surface);
		BuildScene("flat.raw");
		terrain->SetSurfaceShader(surface);
		scene->Commit();
		scene->WaitCommit();
		Frame();
		const Picture picture = Frame();
		for (const auto &[x, y] : {std::pair{32, 32}, {20, 20}, {0, 0}})
			EXPECT_EQ(PixelAt(picture, x, y), kBackground) << x << ", " << y;
		ReleaseScene();
	}
	// A surface shader still being prepared: nothing until it is ready.
	BuildScene("flat.raw");
	terrain->GetTerrainRenderable()->surface_shader = new render::SurfaceShader("loading.isl");
	Frame();
	EXPECT_EQ(PixelAt(Frame(), 32, 32), kBackground);
	log.Take();
}

// Sizes that are zero or not a number draw nothing and break nothing; a camera inside the
// terrain's box, 2 above the ground of samples 0, sees the ground all round.
TEST_F(TerrainPixels, BadSizesAndAViewFromInsideTheBox) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("low.raw", 256, 256, [](uint32_t, uint32_t) { return 0; });
	const float nan = std::numeric_limits<float>::quiet_NaN();
	for (const Vector3 &size : {Vector3(0, 0, 0), Vector3(nan, 8, 64), Vector3(64, nan, 64)}) {
		BuildScene("low.raw");
		terrain->SetSize(size);
		Frame();
		const Picture picture = Frame();
		for (const auto &[x, y] : {std::pair{32, 32}, {20, 20}, {0, 0}})
			EXPECT_EQ(PixelAt(picture, x, y), kBackground) << x << ", " << y;
		ReleaseScene();
	}
	BuildScene("low.raw", 256, Matrix4(), false,
	           Matrix4::TransformationMatrix(Vector3(0, 2, 0), Vector3(kPi / 2, 0, 0)));
	Frame();
	const Picture inside = Frame();
	for (const auto &[x, y] : {std::pair{32, 32}, {0, 0}, {63, 63}, {0, 63}})
		EXPECT_NE(PixelAt(inside, x, y), kBackground) << x << ", " << y;
}

// A directional light with a shadow map, falling at 45 degrees towards -X on the step (left half
// 0, right half 8): the terrain is drawn into the light's shadow pass, refined for the light's
// view, and the wall of the step shades the 8 units of low ground before it. Lit ground beyond the
// shadow and on the high half is brighter than the shaded strip.
TEST_F(TerrainPixels, TheStepCastsItsShadow) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	WriteHeightmap("step.raw", 256, 256, [](uint32_t x, uint32_t) { return x < 128 ? 0 : 65535; });
	BuildScene("step.raw", 256, Matrix4(), true, kFromAbove, "lit.isl");
	shared_ptr<Node> sun(new Node("sun"));
	sun->AddComponent(new Transform(Matrix4::TranslationMatrix(Vector3(40, 40, 0)).LookAt(Vector3(0, 0, 0))));
	shared_ptr<Light> light(new Light);
	light->SetModel(Light::Model_Linear);
	light->SetShadow(Light::Shadow_Map);
	light->SetShadowRange(100);
	sun->AddComponent(light.get());
	scene->AddNode(sun.get());
	Frame();
	const Picture picture = Frame();
	const int shaded = PixelAt(picture, 30, 32)[0], lit_low = PixelAt(picture, 20, 32)[0],
	          lit_high = PixelAt(picture, 40, 32)[0];
	EXPECT_GT(lit_low, 100);
	EXPECT_GT(lit_high, 100);
	EXPECT_LT(shaded, 40);
	EXPECT_EQ(PixelAt(picture, 4, 4), kBackground);
	render::test::ExpectNoShaderErrors(log.Take());
	scene->RemoveNode(sun.get());
}

} // namespace
} // namespace vx::core
