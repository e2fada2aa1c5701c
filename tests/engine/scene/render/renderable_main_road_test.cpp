// The scene draws itself: a camera node at the origin, an Environment and a unit cube ahead, the
// systems added by hand, updated and committed, and the frame read back from a target of the
// test's own that the frame is presented to. The same with task workers, through the static tree,
// with a static cube whose geometry finishes loading after the first frame, with an immediate
// geometry, without a camera, with the debug pass shader, the debug visuals and picking.
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/scene/render/scene_render_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace vx::core {
namespace {

using render::test::kCubeSceneSide;
using render::test::PixelTarget;
using render::test::Rgba;

const Rgba kLitCube = {51, 102, 204, 255};
const Rgba kBackground = {0, 0, 255, 255};

void ExpectNear(const Picture &picture, int x, int y, const Rgba &want, int tolerance) {
	const Rgba got = render::test::PixelAt(picture, x, y);
	for (int c = 0; c < 4; ++c)
		EXPECT_LE(std::abs(got[c] - want[c]), tolerance) << "channel " << c << " at " << x << ", " << y;
}
void ExpectExactly(const Picture &picture, int x, int y, const Rgba &want) { ExpectNear(picture, x, y, want, 0); }

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetWidth() == 0)
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

class RenderableMainRoad : public test::SceneRenderFixture {
protected:
	// The renderer, on worker 0 when there are workers, and the unit cube with the default material.
	void Open(int workers = 0) {
		OpenRenderer(workers);
		if (HasFatalFailure())
			return;
		renderer.renderer->pre_draw_frame_signal.Connect(this, &RenderableMainRoad::CountDrawFrame);
	}
	void Close() override {
		if (renderer.renderer)
			renderer.renderer->pre_draw_frame_signal.DisconnectInstance(this);
		SceneRenderFixture::Close();
	}
	void CountDrawFrame(gpu::Renderer &) { draw_frames.fetch_add(1); }

	// Systems added by hand, the Environment, a camera node at the origin and the cube's node at
	// (0, 0, 5), static or not; committed.
	void BuildScene(bool is_static = false, bool asynchronous = true) {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new CameraSystem));
		renderables = new RenderableSystem(renderer.system.get(), asynchronous);
		scene->AddSystem(renderables.get());
		environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(0.125f, 0.25f, 0.5f, 1));
		environment->SetAmbientIntensity(2);
		scene->AddComponent(environment.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		thing = AddObject(cube, Vector3(0, 0, 5), is_static);
		scene->Commit();
		scene->WaitCommit();
	}
	shared_ptr<Node> AddObject(const render::sGeometry &geometry, const Vector3 &position, bool is_static) {
		shared_ptr<Node> node(new Node("cube"));
		node->SetIsStatic(is_static);
		node->AddComponent(new Transform(position));
		auto *object = new Object;
		object->SetGeometry(geometry);
		node->AddComponent(object);
		scene->AddNode(node.get());
		return node;
	}
	void ReleaseScene() override {
		if (!scene)
			return;
		scene->Dispose();
		scene.reset();
		renderables.reset();
		environment.reset();
		eye.reset();
		thing.reset();
	}

	// One frame of the scene presented to the test's target, read back.
	Picture Frame() { return FrameOf(*scene); }

	shared_ptr<Scene> scene;
	shared_ptr<RenderableSystem> renderables;
	shared_ptr<Environment> environment;
	shared_ptr<Node> eye, thing;
	std::atomic<int> draw_frames{0};
};

// The centre is the ambient times its intensity times the material's 0.8; the corners are the
// background exactly. The same bytes come through the static tree and from a frame drawn at once.
TEST_F(RenderableMainRoad, TheSceneDrawsItsFrame) {
	Open();
	Picture first;
	for (bool is_static : {false, true})
		for (bool asynchronous : {true, false}) {
			SCOPED_TRACE(std::string(is_static ? "static" : "dynamic") + (asynchronous ? " task" : " at once"));
			BuildScene(is_static, asynchronous);
			EXPECT_EQ(renderables->GetOctree()->GetCount(), is_static ? 1u : 0u);
			const int frames_before = draw_frames.load();
			const Picture picture = Frame();
			EXPECT_EQ(draw_frames.load(), frames_before + 1) << "the frame ends with the renderer's DrawFrame";
			ASSERT_EQ(picture.GetWidth(), unsigned(kCubeSceneSide));
			ExpectNear(picture, 32, 32, kLitCube, 2);
			for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
				ExpectExactly(picture, x, y, kBackground);
			if (first.GetWidth() == 0)
				first = picture;
			else
				EXPECT_TRUE(SamePixels(picture, first));
			ReleaseScene();
		}
	for (const std::string &line : log.Take()) {
		EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
		EXPECT_EQ(line.find("link error"), std::string::npos) << line;
	}
}

// With four workers the frame is a task on the renderer's worker; this thread waits only on the
// scene's steps, and the bytes are those of the frame drawn inline.
TEST_F(RenderableMainRoad, TheSameFrameWithFourWorkers) {
	Open();
	BuildScene();
	const Picture inline_picture = Frame();
	ReleaseScene();
	cube.reset();
	Close();

	Open(4);
	BuildScene();
	const Picture picture = Frame();
	EXPECT_TRUE(SamePixels(picture, inline_picture));
	ExpectNear(picture, 32, 32, kLitCube, 2);
	// Static, through the tree.
	ReleaseScene();
	BuildScene(true);
	EXPECT_TRUE(SamePixels(Frame(), inline_picture));
}

// Objects out of view are culled: the primitives drawn are those of the cube ahead alone, and the
// pixels are the same as with the cube alone; both ways, dynamic and static.
TEST_F(RenderableMainRoad, ObjectsOutOfViewAreNotDrawn) {
	Open();
	for (bool is_static : {false, true}) {
		SCOPED_TRACE(is_static ? "static" : "dynamic");
		BuildScene(is_static);
		const Picture alone = Frame();
		EXPECT_EQ(renderer.system->GetFrameStatistics().primitives, 1u);
		// Behind the camera, far to the left and beyond the far plane; four of them and the cube
		// make a tree whose far branches are tested.
		std::vector<shared_ptr<Node>> hidden;
		for (const Vector3 &at : {Vector3(0, 0, -5), Vector3(-40, 0, 5), Vector3(0, 0, 60000), Vector3(0, -30, 2)})
			hidden.push_back(AddObject(cube, at, is_static));
		scene->Commit();
		scene->WaitCommit();
		const Picture with_hidden = Frame();
		EXPECT_TRUE(SamePixels(with_hidden, alone));
		if (!is_static)
			EXPECT_EQ(renderer.system->GetFrameStatistics().primitives, 1u);
		ReleaseScene();
	}
}

// A static cube whose geometry was still loading when the tree was built is measured again once
// loaded. Its node lies out of view and its vertices are shifted back into view, so its unloaded
// box (a point at the node) sits in a branch outside the view with four other static cubes.
TEST_F(RenderableMainRoad, AStaticCubeThatLoadsLateIsDrawn) {
	Open();
	BuildScene();
	scene->RemoveNode(thing.get());
	render::sGeometry late(new render::Geometry("late cube"));
	shared_ptr<Node> late_node = AddObject(late, Vector3(10, 0, 5), true);
	std::vector<shared_ptr<Node>> decoys;
	for (int i = 1; i <= 4; ++i)
		decoys.push_back(AddObject(cube, Vector3(10.f + float(i), 0, 5), true));
	scene->Commit();
	scene->WaitCommit();
	const Picture loading = Frame();
	ExpectExactly(loading, 32, 32, kBackground);

	shared_ptr<core::Geometry> data = UnitCubeData();
	for (uint32_t i = 0; i < data->GetVertexCount(); ++i)
		data->Vertex[i] = data->Vertex[i] - Vector3(10, 0, 0);
	OnRenderer([&] { render::CoreGeometryToRenderGeometry(renderer.system.get(), data.get(), late.get()); });
	ASSERT_TRUE(late->IsReady());
	const Picture loaded = Frame();
	ExpectNear(loaded, 32, 32, kLitCube, 2);
	ExpectExactly(loaded, 0, 0, kBackground);
}

// An immediate geometry queued before a commit shows in the next frame only.
TEST_F(RenderableMainRoad, AnImmediateGeometryShowsInExactlyOneFrame) {
	Open();
	BuildScene();
	renderables->DrawGeometry(cube.get(), Matrix4::TranslationMatrix(Vector3(1, 0, 5)));
	const Picture before = Frame();
	ExpectExactly(before, 52, 32, kBackground);
	const Picture shown = Frame();
	ExpectNear(shown, 52, 32, kLitCube, 2);
	ExpectNear(shown, 32, 32, kLitCube, 2);
	const Picture after = Frame();
	ExpectExactly(after, 52, 32, kBackground);
}

// Without a camera, or with a camera node missing its Camera, nothing is drawn and DrawFrame is
// not called; the target keeps what it was cleared to.
TEST_F(RenderableMainRoad, NoCameraNoFrame) {
	Open();
	BuildScene();
	for (bool lensless : {false, true}) {
		SCOPED_TRACE(lensless ? "lensless camera node" : "no camera");
		shared_ptr<Node> node;
		if (lensless) {
			node = new Node("lensless");
			node->AddComponent(new Transform);
			scene->AddNode(node.get());
		}
		scene->SetCurrentCamera(node.get());
		scene->Commit();
		scene->WaitCommit();
		const int frames_before = draw_frames.load();
		const Picture picture = Frame();
		EXPECT_EQ(draw_frames.load(), frames_before);
		ExpectExactly(picture, 32, 32, Rgba{0, 0, 0, 255});
	}
	EXPECT_FALSE(log.Take().empty());
}

// A scene with a camera and nothing to draw shows its background, exactly, and ends its frame.
TEST_F(RenderableMainRoad, AnEmptySceneDrawsItsBackground) {
	Open();
	BuildScene();
	scene->RemoveNode(thing.get());
	scene->Commit();
	scene->WaitCommit();
	const int frames_before = draw_frames.load();
	const Picture picture = Frame();
	EXPECT_EQ(draw_frames.load(), frames_before + 1);
	for (const auto &[x, y] : {std::pair{0, 0}, {32, 32}, {63, 63}})
		ExpectExactly(picture, x, y, kBackground);
}

// The debug pass shader draws the opaque primitives with one program over grey; no argument
// restores the normal frame.
TEST_F(RenderableMainRoad, TheDebugPassShader) {
	Open();
	BuildScene();
	renderables->SetDebugRenderPassShader(render::RenderPass::FS_Constant);
	const Picture debug = Frame();
	ExpectNear(debug, 32, 32, kLitCube, 2);
	ExpectNear(debug, 0, 0, Rgba{128, 128, 128, 255}, 1);
	renderables->SetDebugRenderPassShader();
	const Picture normal = Frame();
	ExpectExactly(normal, 0, 0, kBackground);
}

// With its debug visuals on, the system draws the box around its dynamic renderables in green and
// each one's box in blue over the frame (a second cube behind makes the green box stand out of the
// cubes); picking draws the node's uid.
TEST_F(RenderableMainRoad, DebugVisualsAndPicking) {
	Open();
	BuildScene();
	shared_ptr<Node> behind = AddObject(cube, Vector3(0.6f, 0.6f, 8), false);
	environment->SetBackgroundColor(Color(0, 0, 0, 1));
	scene->Commit();
	scene->WaitCommit();
	auto blue_pixels = [](const Picture &picture) {
		int count = 0;
		for (int y = 0; y < kCubeSceneSide; ++y)
			for (int x = 0; x < kCubeSceneSide; ++x) {
				const Rgba pixel = render::test::PixelAt(picture, x, y);
				count += pixel == Rgba{0, 255, 0, 255} || pixel == Rgba{0, 0, 255, 255};
			}
		return count;
	};
	EXPECT_EQ(blue_pixels(Frame()), 0);
	renderables->SetDebugVisuals(true);
	renderables->SetDrawSimpleCullingSystem(true);
	EXPECT_GT(blue_pixels(Frame()), 0);
	renderables->SetDrawSimpleCullingSystem(false);
	EXPECT_EQ(blue_pixels(Frame()), 0);

	bool picked = false;
	Picture ids;
	OnRenderer([&] {
		PixelTarget picking(*renderer.renderer, kCubeSceneSide);
		picking.Begin();
		picked = renderables->DrawRenderablesPicking(picking.target.get());
		ids = picking.End();
	});
	EXPECT_TRUE(picked);
	const uint32_t uid = thing->GetUid();
	ExpectExactly(ids, 32, 32, Rgba{int(uid & 255), int((uid >> 8) & 255), int((uid >> 16) & 255), int(uid >> 24)});
	ExpectExactly(ids, 0, 0, Rgba{0, 0, 0, 255});
}

} // namespace
} // namespace vx::core
