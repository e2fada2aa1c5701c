// Picking over real pixels: a camera at the origin and two unit cubes at (-0.75, 0, 5) and
// (0.75, 0, 5) drawn for one frame into a 64 x 64 target, then the picking pass. The nodes under
// points and rectangles, the world position under a texel, the answers before any pass and after
// one that fails, the same answers with four workers, and an object destroyed while its pass waits
// on a busy renderer worker.
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/rendering/scene_picking.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/scene/render/scene_render_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using render::test::kCubeSceneSide;

constexpr char kNotPrepared[] = "Make sure you prepared the picking object before calling its Pick method";

std::vector<Node *> Listed(const shared_array_list<Node *> &list) { return {list.begin(), list.end()}; }

class ScenePickingTest : public test::SceneRenderFixture {
protected:
	void TearDown() override {
		picking.reset();
		SceneRenderFixture::TearDown();
	}

	// The renderer (on worker 0 when there are workers), the two cubes' scene drawn for one frame,
	// and the picking object over the render system.
	void Open(int workers = 0) {
		OpenRenderer(workers);
		if (HasFatalFailure())
			return;
		BuildScene();
		Frame();
		picking = std::make_unique<ScenePicking>(renderer.system.get());
	}

	// The cubes come first, so the left one has the first uid.
	void BuildScene() {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new CameraSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new RenderableSystem(renderer.system.get())));
		left = AddCube(Vector3(-0.75f, 0, 5));
		right = AddCube(Vector3(0.75f, 0, 5));
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		scene->Commit();
		scene->WaitCommit();
	}
	shared_ptr<Node> AddCube(const Vector3 &position) {
		shared_ptr<Node> node(new Node("cube"));
		node->AddComponent(new Transform(position));
		auto *object = new Object;
		object->SetGeometry(cube);
		node->AddComponent(object);
		scene->AddNode(node.get());
		return node;
	}
	void ReleaseScene() override {
		if (!scene)
			return;
		scene->Dispose();
		scene.reset();
		left.reset();
		right.reset();
		eye.reset();
	}
	void Frame() {
		OnRenderer([&] { target->Begin(); });
		scene->Update();
		scene->WaitUpdate();
		scene->Commit();
		scene->WaitCommit();
		OnRenderer([&] { target->End(); });
	}

	float Zoom() const {
		return static_cast<const Camera *>(eye->GetCachedComponent(Node::CameraSlot))->GetZoomFactor();
	}
	// The pixel of the viewport, from the top-left, where the camera shows the position.
	std::pair<int, int> PixelOf(const Vector3 &position) {
		Vector3 screen;
		EXPECT_TRUE(Project(Matrix4::Identity, Zoom(), Vector2(1, 1), position, screen));
		return {int(screen.x * kCubeSceneSide), int(screen.y * kCubeSceneSide)};
	}
	std::vector<Node *> PickAt(int x, int y) {
		shared_array_list<Node *> out;
		EXPECT_TRUE(picking->Pick(*scene, x, y, out));
		return Listed(out);
	}
	std::vector<Node *> PickIn(const iRect &rectangle, bool expected = true) {
		shared_array_list<Node *> out;
		EXPECT_EQ(picking->Pick(*scene, rectangle, out), expected);
		return Listed(out);
	}

	// The main road's answers.
	void ExpectTheMainRoad() {
		ASSERT_TRUE(picking->Prepare(*scene, true, true).get());
		const auto [lx, ly] = PixelOf(Vector3(-0.75f, 0, 5));
		const auto [rx, ry] = PixelOf(Vector3(0.75f, 0, 5));
		EXPECT_EQ(PickAt(lx, ly), std::vector<Node *>{left.get()});
		EXPECT_EQ(PickAt(rx, ry), std::vector<Node *>{right.get()});
		EXPECT_EQ(PickIn(iRect(0, 0, 63, 63)), (std::vector<Node *>{left.get(), right.get()}));
		EXPECT_EQ(PickAt(0, 0), std::vector<Node *>{});

		// The centre of the right cube's front face, in texel coordinates from the bottom-left.
		const auto [fx, fy] = PixelOf(Vector3(0.75f, 0, 4.5f));
		const float tx = float(fx) + 0.5f, ty = float(kCubeSceneSide - 1 - fy) + 0.5f;
		Vector3 world;
		ASSERT_TRUE(picking->PickWorld(*scene, tx, ty, world));
		EXPECT_NEAR(world.z, 4.5f, 0.001f);
		// On the ray through that texel: the camera shows the point there again.
		Vector3 screen;
		ASSERT_TRUE(Project(Matrix4::Identity, Zoom(), Vector2(1, 1), world, screen));
		EXPECT_NEAR(screen.x * kCubeSceneSide, tx, 0.01f);
		EXPECT_NEAR((1 - screen.y) * kCubeSceneSide, ty, 0.01f);
	}

	shared_ptr<Scene> scene;
	shared_ptr<Node> left, right, eye;
	std::unique_ptr<ScenePicking> picking;
};

TEST_F(ScenePickingTest, PicksTheNodesAndThePositionTheFrameShows) {
	Open();
	// Its colour has an alpha byte of 0: a draw that blended would lose it.
	EXPECT_EQ(left->GetUid(), 1u);
	ExpectTheMainRoad();
	const iRect &viewport = picking->GetViewport();
	EXPECT_EQ((std::vector<int>{viewport.sx, viewport.sy, viewport.ex, viewport.ey}),
	          (std::vector<int>{0, 0, kCubeSceneSide, kCubeSceneSide}));
	EXPECT_EQ(picking->GetNodePicture().GetWidth(), unsigned(kCubeSceneSide));
	for (const std::string &line : log.Take())
		EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// Rectangles clamped to the picture, given in either order, or outside it; each node once, in
// the order of its first texel from the top.
TEST_F(ScenePickingTest, RectanglesAreClampedAndOrdered) {
	Open();
	ASSERT_TRUE(picking->Prepare(*scene, true, false).get());
	const auto [lx, ly] = PixelOf(Vector3(-0.75f, 0, 5));
	const auto [rx, ry] = PixelOf(Vector3(0.75f, 0, 5));
	const std::vector<Node *> both{left.get(), right.get()}, none;
	struct Case {
		const char *name;
		iRect rectangle;
		bool answer;
		std::vector<Node *> nodes;
	};
	const Case cases[] = {
	    {"far outside on every side", iRect(-10, -10, 5000, 5000), true, both},
	    {"reversed", iRect(63, 63, 0, 0), true, both},
	    {"reversed across the picture's sides", iRect(5000, 70, -10, -10), false, none},
	    {"from the right cube to the left one", iRect(rx, ry, lx, ly), true, both},
	    {"the right cube alone", iRect(rx - 2, ry - 2, rx + 2, ry + 2), true, {right.get()}},
	    {"one background texel", iRect(0, 63, 0, 63), true, none},
	    {"right of the picture", iRect(64, 0, 70, 10), false, none},
	    {"above the picture", iRect(0, -9, 63, -1), false, none},
	    {"below the picture", iRect(0, 64, 63, 64), false, none},
	    {"left of the picture", iRect(-5, 0, -1, 63), false, none},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shared_array_list<Node *> out;
		out.push_back(eye.get());
		EXPECT_EQ(picking->Pick(*scene, c.rectangle, out), c.answer);
		EXPECT_EQ(Listed(out), c.nodes) << "the list is emptied first";
	}
}

// Texel coordinates outside the depth picture, not numbers, or on an empty viewport answer false;
// where nothing was drawn the position lies on the far plane.
TEST_F(ScenePickingTest, PickWorldOutsideThePicture) {
	Open();
	ASSERT_TRUE(picking->Prepare(*scene, false, true).get());
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float side = float(kCubeSceneSide);
	for (const auto &[x, y] : {std::pair{-0.5f, 10.f},
	                           {10.f, -0.01f},
	                           {side, 10.f},
	                           {10.f, side},
	                           {nan, 10.f},
	                           {10.f, nan},
	                           {1e30f, 1e30f},
	                           {-1e30f, 0.f}}) {
		Vector3 out(7, 7, 7);
		EXPECT_FALSE(picking->PickWorld(*scene, x, y, out)) << x << ", " << y;
		EXPECT_EQ(out, Vector3(7, 7, 7));
	}
	Vector3 far;
	ASSERT_TRUE(picking->PickWorld(*scene, 0.5f, 0.5f, far));
	EXPECT_GT(far.z, 1000.f);

	// A viewport without width: the node picture is cropped to nothing, and no texel maps.
	OnRenderer([&] { renderer.renderer->SetViewport(fRect(5, 5, 5, 40)); });
	ASSERT_TRUE(picking->Prepare(*scene, true, true).get());
	Vector3 out;
	EXPECT_FALSE(picking->PickWorld(*scene, 10, 10, out));
	shared_array_list<Node *> nodes;
	EXPECT_FALSE(picking->Pick(*scene, 0, 0, nodes));
}

// Before any capture both answer false with the error line; a pass that cannot draw (no
// renderable system) answers false and keeps the pictures of the last one; a pass that does not
// capture the nodes leaves Pick answering from the older picture.
TEST_F(ScenePickingTest, AnswersBeforeAndAfterPassesThatCaptureNothing) {
	Open();
	shared_array_list<Node *> out;
	out.push_back(eye.get());
	Vector3 world(7, 7, 7);
	EXPECT_FALSE(picking->Pick(*scene, 0, 0, out));
	EXPECT_EQ(Listed(out), std::vector<Node *>{eye.get()}) << "untouched";
	EXPECT_FALSE(picking->PickWorld(*scene, 0, 0, world));
	EXPECT_EQ(log.Take("error|" + std::string(kNotPrepared)).size(), 2u);

	shared_ptr<Scene> bare(new Scene);
	bare->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
	EXPECT_FALSE(picking->Prepare(*bare, true, true).get());
	EXPECT_FALSE(picking->Pick(*scene, 0, 0, out)) << "nothing captured yet";

	const auto [rx, ry] = PixelOf(Vector3(0.75f, 0, 5));
	ASSERT_TRUE(picking->Prepare(*scene, true, true).get());
	EXPECT_FALSE(picking->Prepare(*bare, true, true).get());
	EXPECT_EQ(PickAt(rx, ry), std::vector<Node *>{right.get()});

	// The right cube moves away; a pass without the nodes keeps the old picture.
	right->GetTransform()->SetPosition(Vector3(100, 0, 5));
	Frame();
	ASSERT_TRUE(picking->Prepare(*scene, false, true).get());
	EXPECT_EQ(PickAt(rx, ry), std::vector<Node *>{right.get()});
	ASSERT_TRUE(picking->Prepare(*scene, true, false).get());
	EXPECT_EQ(PickAt(rx, ry), std::vector<Node *>{});
	bare->Dispose();
}

// The pass runs on the renderer's worker, this thread waiting only on its future, and answers the
// same.
TEST_F(ScenePickingTest, TheSameAnswersWithFourWorkers) {
	Open(4);
	std::atomic<std::thread::id> drawn_on;
	struct Recorder {
		std::atomic<std::thread::id> *id;
		void Drawn(render::RenderSystem &) { id->store(std::this_thread::get_id()); }
	} recorder{&drawn_on};
	renderer.system->renderables_drawn_signal.Connect(&recorder, &Recorder::Drawn);
	ExpectTheMainRoad();
	renderer.system->renderables_drawn_signal.DisconnectInstance(&recorder);
	std::thread::id worker;
	OnRenderer([&] { worker = std::this_thread::get_id(); });
	EXPECT_EQ(drawn_on.load(), worker);
	EXPECT_NE(worker, std::this_thread::get_id());
}

// Destroyed while its pass waits behind a busy renderer worker: the destruction waits for the
// pass, which completes its future with the answer.
TEST_F(ScenePickingTest, DestroyedWithItsPassQueued) {
	Open(4);
	std::atomic<bool> release{false}, destroying{false}, destroyed{false};
	future<void> busy = vx::test::QueueOnTaskWorker(*tasks, 0, [&] {
		while (!release.load())
			std::this_thread::yield();
	});
	future<bool> pass = picking->Prepare(*scene, true, true);
	std::thread destroyer([&] {
		destroying = true;
		picking.reset();
		destroyed = true;
	});
	while (!destroying.load())
		std::this_thread::yield();
	future<void>().wait_for(20);
	EXPECT_FALSE(pass.is_ready());
	EXPECT_FALSE(destroyed.load()) << "the destruction waits for the pass";
	release = true;
	destroyer.join();
	busy.wait();
	EXPECT_TRUE(destroyed.load());
	ASSERT_TRUE(pass.is_ready());
	EXPECT_TRUE(pass.get());
}

// Prepared and destroyed on the renderer's worker itself: nothing waits for itself.
TEST_F(ScenePickingTest, DestroyedOnTheRendererWorker) {
	Open(4);
	future<bool> pass;
	future<void> done = vx::test::QueueOnTaskWorker(*tasks, 0, [&] {
		pass = picking->Prepare(*scene, true, true);
		picking.reset();
	});
	done.wait();
	ASSERT_TRUE(pass.is_ready());
	EXPECT_TRUE(pass.get());
}

} // namespace
} // namespace vx::core
