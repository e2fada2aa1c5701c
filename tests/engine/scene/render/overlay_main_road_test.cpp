// Scene overlays drawn in the scene's own frame after its renderables: the scene of a camera at the
// origin, a blue background and a unit cube at (0, 0, 5), with overlays added as scene components,
// every frame read back from a target of the test's own. 2D primitives in viewport pixels, 3D ones
// in world space behind the depth test, text, geometries and textures the caller has dropped, and
// the same fed from four threads while frames are drawn on the renderer's worker.
#include "engine/font/raster_font.h"
#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/overlays/simple_graphic_scene_overlay.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using render::test::CubeScene;
using render::test::kCubeSceneSide;
using render::test::PixelAt;
using render::test::PixelTarget;
using render::test::Rgba;

const Rgba kBackground = {0, 0, 255, 255};
const Rgba kRed = {255, 0, 0, 255};
const Color kRedColor(1, 0, 0, 1);

// The box of the pixels that differ from the background: x0, y0, x1, y1 inclusive; x0 > x1 when none.
struct Box {
	int x0 = kCubeSceneSide, y0 = kCubeSceneSide, x1 = -1, y1 = -1;
	int Width() const { return x1 - x0 + 1; }
	int Height() const { return y1 - y0 + 1; }
};
Box ChangedBox(const Picture &picture, const Rgba &background) {
	Box box;
	for (int y = 0; y < kCubeSceneSide; ++y)
		for (int x = 0; x < kCubeSceneSide; ++x)
			if (PixelAt(picture, x, y) != background) {
				box.x0 = std::min(box.x0, x);
				box.y0 = std::min(box.y0, y);
				box.x1 = std::max(box.x1, x);
				box.y1 = std::max(box.y1, y);
			}
	return box;
}

class OverlayMainRoad : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		if (scene)
			scene->Dispose();
		scene.reset();
		cube_node.reset();
		cube.reset();
		OnRenderer([&] {
			target.reset();
			renderer.Close();
		});
		if (tasks) {
			tasks->WaitAllTasks();
			tasks->DeleteWorkers();
			SetTaskSystem(nullptr);
		}
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The renderer (on worker 0 when there are workers), the unit cube and the scene around it.
	void Open(int workers = 0) {
		if (workers) {
			tasks = std::make_unique<task_system>();
			SetTaskSystem(tasks.get());
			tasks->CreateWorkers(workers);
		}
		bool opened = false;
		OnRenderer([&] {
			opened = renderer.Open();
			if (opened)
				target = std::make_unique<PixelTarget>(*renderer.renderer, kCubeSceneSide);
		});
		ASSERT_TRUE(opened);
		ASSERT_TRUE(target->made);
		Plus plus;
		shared_ptr<core::Geometry> data(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
		cube = renderer.system->CreateGeometry(data.get());
		ASSERT_TRUE(cube);
		while (!cube->IsReady())
			future<void>().wait_for(1);

		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new CameraSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new RenderableSystem(renderer.system.get(), true)));
		auto *environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		scene->AddComponent(environment);
		shared_ptr<Node> eye(new Node("eye"));
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		cube_node = new Node("cube");
		cube_node->AddComponent(new Transform(Vector3(0, 0, 5)));
		auto *object = new Object;
		object->SetGeometry(cube);
		cube_node->AddComponent(object);
		scene->AddNode(cube_node.get());
		Commit();
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}
	shared_ptr<SimpleGraphicSceneOverlay> AddOverlay(bool is_2d) {
		shared_ptr<SimpleGraphicSceneOverlay> overlay(new SimpleGraphicSceneOverlay(is_2d));
		scene->AddComponent(overlay.get());
		Commit();
		return overlay;
	}

	void OnRenderer(const std::function<void()> &function) {
		if (tasks)
			vx::test::RunOnTaskWorker(*tasks, 0, function);
		else
			function();
	}

	// One frame of the scene presented to the test's target, read back.
	Picture Frame() {
		OnRenderer([&] { target->Begin(); });
		scene->Update();
		scene->WaitUpdate();
		Commit();
		Picture picture;
		OnRenderer([&] { picture = target->End(); });
		return picture;
	}

	Rgba Centre(const Picture &picture) { return PixelAt(picture, 32, 32); }

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	std::unique_ptr<task_system> tasks;
	CubeScene renderer;
	std::unique_ptr<PixelTarget> target;
	render::sGeometry cube;
	shared_ptr<Scene> scene;
	shared_ptr<Node> cube_node;
};

// A red triangle in viewport pixels from the bottom-left corner: exact red inside, the background
// outside; the next frame, without queuing again, shows the background (the batch was consumed).
TEST_F(OverlayMainRoad, A2DTriangleShowsInOneFrame) {
	Open();
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(true);
	overlay->Triangle(0, 0, 0, 32, 0, 0, 0, 32, 0, kRedColor, kRedColor, kRedColor);
	const Picture drawn = Frame();
	if (getenv("DUMP")) {
		FILE *f = fopen("/tmp/x/dump.ppm", "wb");
		fprintf(f, "P6 64 64 255\n");
		for (int y = 63; y >= 0; --y)
			for (int x = 0; x < 64; ++x) {
				Rgba p = PixelAt(drawn, x, y);
				fputc(p[0], f);
				fputc(p[1], f);
				fputc(p[2], f);
			}
		fclose(f);
	}
	EXPECT_EQ(PixelAt(drawn, 4, 4), kRed);
	EXPECT_EQ(PixelAt(drawn, 50, 50), kBackground);
	EXPECT_EQ(PixelAt(drawn, 4, 59), kBackground) << "y grows upwards";
	EXPECT_EQ(overlay->GetBatchCount(), 0u);
	const Picture next = Frame();
	EXPECT_EQ(PixelAt(next, 4, 4), kBackground);
}

// Half-transparent white blended over the background, and the quad queued before the mode change
// written opaque as it was queued.
TEST_F(OverlayMainRoad, BlendModeAppliesToWhatFollows) {
	Open();
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(true);
	const Color half(1, 1, 1, 0.5f);
	auto square = [&](float x) {
		overlay->Quad(x, 0, 0, x, 16, 0, x + 16, 16, 0, x + 16, 0, 0, 0, 0, 1, 1, nullptr, half, half, half, half);
	};
	square(0);
	overlay->SetBlendMode(render::BlendAlpha);
	EXPECT_EQ(overlay->GetBlendMode(), render::BlendAlpha);
	square(32);
	const Picture picture = Frame();
	const Rgba blended = PixelAt(picture, 40, 8);
	render::test::ExpectPixelNear(blended, Rgba{128, 128, 255}, 1, "blended", 3);
	const Rgba opaque = PixelAt(picture, 8, 8);
	EXPECT_EQ((Rgba{opaque[0], opaque[1], opaque[2]}), (Rgba{255, 255, 255}));
}

// A 3D line across the cube's centre: in front of the cube it shows; behind it the depth test hides
// it until the test is turned off for the line queued next.
TEST_F(OverlayMainRoad, A3DLineMeetsTheDepthTest) {
	Open();
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(false);
	const Rgba cube_centre = Centre(Frame());
	ASSERT_NE(cube_centre, kBackground);
	auto red_in_centre_column = [](const Picture &picture) {
		for (int y = 28; y <= 36; ++y)
			if (PixelAt(picture, 32, y) == kRed)
				return true;
		return false;
	};
	struct Case {
		const char *name;
		float z;
		bool depth_test;
		bool shows;
	};
	for (const Case &c : {Case{"in front", 4.4f, true, true}, Case{"behind", 6, true, false},
	                      Case{"behind, no depth test", 6, false, true}}) {
		SCOPED_TRACE(c.name);
		overlay->SetDepthTest(c.depth_test);
		overlay->Line(-0.3f, 0, c.z, 0.3f, 0, c.z, kRedColor, kRedColor);
		const Picture picture = Frame();
		EXPECT_EQ(red_in_centre_column(picture), c.shows);
		EXPECT_EQ(PixelAt(picture, 32, 26), cube_centre) << "the cube around the line";
	}
}

// Text with the default font changes pixels only inside a box near its pen; at size 2 that box is
// twice as wide and twice as high.
TEST_F(OverlayMainRoad, TextAndItsSize) {
	Open();
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(true);
	scene->RemoveNode(cube_node.get());
	Commit();
	shared_ptr<render::RasterFont> font(new render::RasterFont("@core/fonts/default.ttf", 8));
	Box boxes[2];
	for (int size : {1, 2}) {
		if (size == 1)
			overlay->Text(4, 30, 0, "Hi", Color(1, 1, 1, 1), font.get());
		else
			overlay->Text(4, 30, 0, "Hi", Color(1, 1, 1, 1), font.get(), 2);
		boxes[size - 1] = ChangedBox(Frame(), kBackground);
	}
	const Box &one = boxes[0], &two = boxes[1];
	ASSERT_GT(one.Width(), 0);
	EXPECT_GE(one.x0, 4);
	EXPECT_LE(one.x1, 4 + 16);
	EXPECT_LE(std::abs(two.Width() - 2 * one.Width()), 2) << one.Width() << " then " << two.Width();
	EXPECT_LE(std::abs(two.Height() - 2 * one.Height()), 2) << one.Height() << " then " << two.Height();
	EXPECT_EQ(overlay->GetHeldCount(), 0u) << "the font was let go once drawn";
}

// A geometry drawn by a 3D overlay where the cube was, and a texture the caller has dropped right
// after queuing its quad: both still draw.
TEST_F(OverlayMainRoad, GeometriesAndDroppedTextures) {
	Open();
	const Rgba cube_centre = Centre(Frame());
	scene->RemoveNode(cube_node.get());
	Commit();
	shared_ptr<SimpleGraphicSceneOverlay> world = AddOverlay(false);
	shared_ptr<SimpleGraphicSceneOverlay> flat = AddOverlay(true);
	world->Geometry(0, 0, 5, 0, 0, 0, 1, 1, 1, cube.get());
	shared_ptr<gpu::Texture> texture;
	OnRenderer([&] {
		texture = renderer.renderer->NewTexture("overlay quad");
		Picture green(4, 4, Picture::RGBA8);
		green.ClearRGBA(0, 1, 0, 1);
		EXPECT_TRUE(renderer.renderer->CreateTexture(texture.get(), green));
	});
	const Color white(1, 1, 1, 1);
	flat->Quad(0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 0, 0, 1, 1, texture.get(), white, white, white, white);
	EXPECT_EQ(flat->GetHeldCount(), 1u);
	gpu::Texture *weak = texture.get();
	texture.reset();
	EXPECT_EQ(weak->get_refcount(), 1) << "the overlay holds the only reference";
	const Picture picture = Frame();
	EXPECT_NE(Centre(picture), kBackground) << "the geometry";
	EXPECT_NE(Centre(picture), cube_centre) << "drawn with the overlay's own settings";
	EXPECT_EQ(PixelAt(picture, 4, 4), (Rgba{0, 255, 0, 255})) << "the dropped texture";
	EXPECT_EQ(flat->GetHeldCount(), 0u);
	EXPECT_EQ(world->GetHeldCount(), 0u);
}

// A 2D overlay leaves the camera's matrices to what the frame draws after it; an overlay removed
// from the scene keeps what it had queued and draws nothing.
TEST_F(OverlayMainRoad, WhatTheFrameKeepsAndRemovedOverlays) {
	Open();
	struct Seen {
		void Drawn(Scene &, render::RenderSystem &system) {
			projection = system.GetRenderer()->GetProjectionMatrix();
			view = system.GetRenderer()->GetViewMatrix();
		}
		Matrix44 projection;
		Matrix4 view;
	} plain, overlaid;
	scene->GetRenderablesDrawnSignal().Connect(&plain, &Seen::Drawn);
	Frame();
	scene->GetRenderablesDrawnSignal().DisconnectInstance(&plain);
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(true);
	overlay->Triangle(0, 0, 0, 32, 0, 0, 0, 32, 0, kRedColor, kRedColor, kRedColor);
	scene->GetRenderablesDrawnSignal().Connect(&overlaid, &Seen::Drawn);
	Frame();
	scene->GetRenderablesDrawnSignal().DisconnectInstance(&overlaid);
	EXPECT_EQ(0, std::memcmp(&plain.projection, &overlaid.projection, sizeof(Matrix44)));
	EXPECT_EQ(0, std::memcmp(&plain.view, &overlaid.view, sizeof(Matrix4)));

	overlay->Triangle(0, 0, 0, 32, 0, 0, 0, 32, 0, kRedColor, kRedColor, kRedColor);
	scene->RemoveComponent(overlay.get());
	Commit();
	const Picture picture = Frame();
	EXPECT_EQ(PixelAt(picture, 4, 4), kBackground);
	EXPECT_EQ(overlay->GetBatchCount(), 1u) << "kept, not drawn";
}

// Bad values reach the frame without harm: coordinates that are not numbers, empty, invalid and
// overlong UTF-8 text, a null font; the frame still draws its cube.
TEST_F(OverlayMainRoad, BadValuesDrawHarmlessly) {
	Open();
	shared_ptr<SimpleGraphicSceneOverlay> overlay = AddOverlay(true);
	shared_ptr<render::RasterFont> font(new render::RasterFont("@core/fonts/default.ttf", 8));
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	const Color white(1, 1, 1, 1);
	overlay->Line(nan, 0, 0, 10, inf, 0, white, white);
	overlay->Triangle(nan, nan, nan, 1, 1, 1, -inf, 0, 0, white, white, white);
	overlay->Quad(nan, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, nan, 0, 1, inf, nullptr, white, white, white, white);
	for (const char *text : {"", "\xff\xfe\xc3", "\xe2\x82", "ok\xed\xa0\x80"})
		overlay->Text(2, 2, 0, text, white, font.get());
	overlay->Text(nan, inf, 0, "nan", white, font.get(), nan);
	overlay->Text(2, 2, 0, nullptr, white, font.get());
	overlay->Text(2, 2, 0, "no font", white, nullptr);
	overlay->Geometry(0, 0, 5, 0, 0, 0, 1, 1, 1, nullptr);
	const Picture picture = Frame();
	EXPECT_NE(Centre(picture), kBackground);
	EXPECT_EQ(overlay->GetBatchCount(), 0u);
	EXPECT_EQ(overlay->GetHeldCount(), 0u);
}

// Four threads queue into a 2D and a 3D overlay while frames are drawn as tasks on the renderer's
// worker; whatever was queued is drawn or still waiting, and once the threads are done the next
// frame consumes everything.
TEST_F(OverlayMainRoad, FedFromFourThreadsWhileFramesDraw) {
	Open(4);
	shared_ptr<SimpleGraphicSceneOverlay> flat = AddOverlay(true), world = AddOverlay(false);
	shared_ptr<render::RasterFont> font(new render::RasterFont("@core/fonts/default.ttf", 8));
	std::atomic<bool> stop{false};
	std::vector<std::thread> feeders;
	for (int t = 0; t < 4; ++t)
		feeders.emplace_back([&, t] {
			const Color white(1, 1, 1, 1);
			for (int i = 0; !stop.load() || i < 50; ++i) {
				const float x = float((i * 7 + t * 13) % 60);
				flat->Line(x, 0, 0, x, 10, 0, white, white);
				flat->Quad(x, 0, 0, x, 2, 0, x + 2, 2, 0, x + 2, 0, 0, 0, 0, 1, 1, nullptr, white, white, white, white);
				world->Triangle(-1, -1, 5, 1, -1, 5, 0, 1, 5, white, white, white);
				if (i % 10 == 0) {
					flat->Text(x, 40, 0, "t", white, font.get());
					world->Geometry(0, 0, 5, 0, float(i), 0, 0.5f, 0.5f, 0.5f, cube.get());
					flat->SetBlendMode(i % 20 ? render::BlendAlpha : render::BlendOpaque);
				}
				if (i % 25 == 0)
					world->SetIs2DOverlay(false);
			}
		});
	for (int frame = 0; frame < 8; ++frame)
		Frame();
	stop.store(true);
	for (std::thread &feeder : feeders)
		feeder.join();
	Frame();
	EXPECT_EQ(flat->GetBatchCount(), 0u);
	EXPECT_EQ(world->GetBatchCount(), 0u);
	EXPECT_EQ(flat->GetHeldCount(), 0u);
	EXPECT_EQ(world->GetHeldCount(), 0u);
	EXPECT_EQ(font->get_refcount(), 1);
}

} // namespace
} // namespace vx::core
