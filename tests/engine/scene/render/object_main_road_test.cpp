// The main road of the scene's drawing before the renderable system exists: a camera node and a
// node holding a unit cube are committed in a scene, and the cube object's own renderable is drawn
// from the camera node's view in the constant pass, its pixels read back from the compose target.
#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/math/frustum_planes.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vx::core {
namespace {

using render::test::CubeScene;
using render::test::kCubeSceneSide;

const Color kBackground(0, 0, 1, 1);
const Color kAmbient(0.25f, 0.5f, 1, 1);
const Vector2 kSquare(1, 1);
const uint8_t kLitCube[3] = {51, 102, 204};
const uint8_t kBackgroundBytes[4] = {0, 0, 255, 255};

class ObjectMainRoad : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// From any thread: a unit cube with the default material through the render system's cache.
	render::sGeometry LoadUnitCube() {
		Plus plus;
		shared_ptr<Geometry> cube(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
		return cube ? renderer.system->CreateGeometry(cube.get()) : nullptr;
	}

	// The scene: a camera node at the origin and the cube's node at (0, 0, 5), committed.
	void BuildScene(const render::sGeometry &cube) {
		scene = new Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		camera = new Camera;
		eye->AddComponent(camera.get());
		thing = new Node("cube");
		thing_transform = new Transform(Vector3(0, 0, 5));
		thing->AddComponent(thing_transform.get());
		object = new Object;
		thing->AddComponent(object.get());
		object->SetGeometry(cube);
		scene->AddNode(eye.get());
		scene->AddNode(thing.get());
		scene->SetCurrentCamera(eye.get());
		scene->UpdateAndCommitWaitAll();
	}

	// On the thread that owns the context: the object's renderable drawn from the current camera.
	Picture Draw() {
		gpu::Renderer *gpu = renderer.renderer.get();
		render::RenderSystem *system = renderer.system.get();
		gpu->SetRenderTarget(system->GetComposeRenderTarget());
		gpu->SetViewport(fRect(0, 0, kCubeSceneSide, kCubeSceneSide));
		gpu->SetDefaultStates();
		gpu->Clear(kBackground, 1, gpu::Renderer::ClearAll);
		const Matrix4 view = scene->GetCurrentCamera()->GetTransform()->GetWorld();
		system->SetView(view, camera->GetProjectionMatrix(kSquare));
		system->SetAmbientColor(kAmbient);
		render::PrimitiveLists lists;
		render::IRenderable *renderable = object->GetRenderable();
		const FrustumPlanes &planes = system->GetFrustumPlanes();
		if (renderable->IsVisible(planes))
			renderable->GetRenderPrimitives(planes, view, planes, view, lists, render::IRenderable::ContextDefault);
		const vector<render::RenderPrimitive> &opaque = lists.primitives[render::RenderPass::Opaque];
		picking_ids.clear();
		for (const render::RenderPrimitive &primitive : opaque)
			picking_ids.push_back(primitive.picking_id);
		render::RenderPass pass;
		pass.pass = render::RenderPass::Opaque;
		pass.shader = render::RenderPass::FS_Constant;
		render::DrawRenderPrimitives(system, opaque.data(), opaque.size(), pass);
		lists.Clear();
		gpu->SetShader(nullptr);
		gpu->SetRenderTarget(nullptr);
		Picture picture;
		gpu->CaptureTexture(system->GetComposeTexture(0), picture);
		return picture;
	}

	void ReleaseScene() {
		scene->Dispose();
		object.reset();
		camera.reset();
		thing_transform.reset();
		thing.reset();
		eye.reset();
		scene.reset();
	}

	// Window pixel (x, y), y counted from the bottom.
	static const uint8_t *Pixel(const Picture &picture, int x, int y) {
		return picture.GetPixelAddress(x, kCubeSceneSide - 1 - y);
	}
	static void ExpectNear(const Picture &picture, int x, int y, const uint8_t (&rgb)[3], int tolerance) {
		const uint8_t *p = Pixel(picture, x, y);
		for (int c = 0; c < 3; ++c)
			EXPECT_LE(std::abs(int(p[c]) - int(rgb[c])), tolerance) << "channel " << c << " at " << x << ", " << y;
	}
	static void ExpectBackground(const Picture &picture, int x, int y) {
		EXPECT_EQ(std::memcmp(Pixel(picture, x, y), kBackgroundBytes, 4), 0) << "at " << x << ", " << y;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	CubeScene renderer;
	shared_ptr<Scene> scene;
	shared_ptr<Node> eye, thing;
	shared_ptr<Camera> camera;
	shared_ptr<Transform> thing_transform;
	shared_ptr<Object> object;
	std::vector<uint32_t> picking_ids;
};

// The cube ahead fills the centre with 0.8 of the ambient, the corners keep the background; moved
// right, it leaves the centre and covers the pixel where Project puts it.
TEST_F(ObjectMainRoad, TheObjectDrawsFromTheCamerasView) {
	ASSERT_TRUE(renderer.Open());
	render::sGeometry cube = LoadUnitCube();
	ASSERT_TRUE(cube);
	ASSERT_TRUE(cube->IsReady()) << "every task ran inline";
	BuildScene(cube);
	EXPECT_EQ(object->GetState(), Ready);
	EXPECT_TRUE(scene->IsReady());
	ASSERT_EQ(object->GetGeometry(), cube);

	const Picture ahead = Draw();
	ASSERT_EQ(ahead.GetWidth(), unsigned(kCubeSceneSide));
	ExpectNear(ahead, 32, 32, kLitCube, 2);
	ExpectBackground(ahead, 0, 0);
	ExpectBackground(ahead, 63, 63);
	ASSERT_FALSE(picking_ids.empty());
	for (const uint32_t id : picking_ids)
		EXPECT_EQ(id, thing->GetUid()) << "the node's uid picks it";
	EXPECT_NE(thing->GetUid(), 0u);

	thing_transform->SetPosition(Vector3(0.75f, 0, 5));
	scene->UpdateAndCommitWaitAll();
	const Picture moved = Draw();
	ExpectBackground(moved, 32, 32);
	ExpectNear(moved, 47, 32, kLitCube, 2);

	const Matrix4 eye_world = eye->GetTransform()->GetWorld();
	Vector3 screen;
	ASSERT_TRUE(Project(eye_world, camera->GetZoomFactor(), kSquare, Vector3(0.75f, 0, 5), screen));
	EXPECT_NEAR(screen.x, 0.74f, 1e-5);
	EXPECT_NEAR(screen.y, 0.5f, 1e-5);
	EXPECT_EQ(screen.z, 0.f);
	EXPECT_EQ(int(screen.x * kCubeSceneSide), 47);
	Vector3 back;
	ASSERT_TRUE(Unproject(eye_world, camera->GetZoomFactor(), kSquare, Vector3(0.74f, 0.5f, 5), back));
	EXPECT_NEAR(back.x, 0.75f, 1e-5);
	EXPECT_NEAR(back.y, 0, 1e-5);
	EXPECT_NEAR(back.z, 5, 1e-5);

	// Behind the camera, nothing is gathered and the background stays.
	thing_transform->SetPosition(Vector3(0, 0, -5));
	scene->UpdateAndCommitWaitAll();
	const Picture behind = Draw();
	EXPECT_TRUE(picking_ids.empty());
	ExpectBackground(behind, 32, 32);

	for (const std::string &line : log.Take()) {
		EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
		EXPECT_EQ(line.find("link error"), std::string::npos) << line;
	}
	ReleaseScene();
	cube.reset();
	renderer.Close();
}

// A geometry swapped while the scene runs reaches the drawing only at the commit, and the one it
// replaced is drawn until then: here, a cube replaced by none.
TEST_F(ObjectMainRoad, ASwappedGeometryDrawsFromTheCommitOn) {
	ASSERT_TRUE(renderer.Open());
	render::sGeometry cube = LoadUnitCube();
	BuildScene(cube);
	object->SetGeometry(render::sGeometry());
	cube.reset();
	const Picture before = Draw();
	ExpectNear(before, 32, 32, kLitCube, 2);
	scene->UpdateAndCommitWaitAll();
	const Picture after = Draw();
	ExpectBackground(after, 32, 32);
	ReleaseScene();
	renderer.Close();
}

// With task workers: the renderer lives on worker 0, this thread loads the cube and waits only on
// its readiness, commits the scene, and gets the pixels of the inline run.
TEST_F(ObjectMainRoad, TheSameFrameWithTaskWorkers) {
	Picture inline_picture;
	{
		ASSERT_TRUE(renderer.Open());
		render::sGeometry cube = LoadUnitCube();
		BuildScene(cube);
		inline_picture = Draw();
		ReleaseScene();
		cube.reset();
		renderer.Close();
	}

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = renderer.Open(); });
	ASSERT_TRUE(opened);
	render::sGeometry cube = LoadUnitCube();
	ASSERT_TRUE(cube);
	BuildScene(cube);
	while (!scene->IsReady())
		future<void>().wait_for(1);
	EXPECT_FALSE(cube->IsFailed());
	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { picture = Draw(); });
	ASSERT_EQ(picture.GetWidth(), inline_picture.GetWidth());
	ASSERT_EQ(picture.GetHeight(), inline_picture.GetHeight());
	for (int y = 0; y < kCubeSceneSide; ++y)
		EXPECT_EQ(std::memcmp(picture.GetPixelAddress(0, y), inline_picture.GetPixelAddress(0, y), kCubeSceneSide * 4),
		          0)
		    << "row " << y;
	ReleaseScene();
	cube.reset();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { renderer.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::core
