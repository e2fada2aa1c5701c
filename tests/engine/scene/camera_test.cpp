#include "engine/scene/cameras_and_lights/camera.h"

#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vx::core {
namespace {

using test::CommitNow;
using test::RecordingSystem;
using test::TestComponent;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float value) {
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

TEST(CameraTest, NewCameraHasTheDefaultLens) {
	shared_ptr<Camera> camera(new Camera);
	EXPECT_EQ(Bits(camera->GetZoomFactor()), 0x404CCCCDu);
	EXPECT_EQ(Bits(camera->GetZNear()), 0x3DCCCCCCu) << "not the float nearest 0.1";
	EXPECT_EQ(camera->GetZFar(), 50000.f);
	EXPECT_FALSE(camera->GetOrthographic());
	EXPECT_EQ(camera->GetOrthographicSize(), 1.f);
	EXPECT_EQ(camera->GetAspect(), "Camera");
	EXPECT_EQ(camera->GetState(), Ready);
	EXPECT_EQ(camera->GetRenderable(), nullptr);
}

// Each setter on a fresh camera (near 0.099999994, far 50000): the value given and the value kept.
TEST(CameraTest, SettersClampInsteadOfRefusing) {
	enum Field { Zoom, Near, Far, OrthoSize };
	struct Case {
		Field field;
		float value;
		float kept;
	};
	const float near = Camera().GetZNear();
	const Case cases[] = {
	    {Zoom, 2, 2},         {Zoom, -1, 0},     {Zoom, 0, 0},       {Zoom, kNaN, 0},      {Near, 60000, 50000},
	    {Near, 50000, 50000}, {Near, 1, 1},      {Near, -3, -3},     {Far, 0.05f, near},   {Far, near, near},
	    {Far, 10, 10},        {OrthoSize, 4, 4}, {OrthoSize, -2, 0}, {OrthoSize, kNaN, 0},
	};
	for (const Case &c : cases) {
		shared_ptr<Camera> camera(new Camera);
		float kept = 0;
		switch (c.field) {
		case Zoom:
			camera->SetZoomFactor(c.value);
			kept = camera->GetZoomFactor();
			break;
		case Near:
			camera->SetZNear(c.value);
			kept = camera->GetZNear();
			break;
		case Far:
			camera->SetZFar(c.value);
			kept = camera->GetZFar();
			break;
		case OrthoSize:
			camera->SetOrthographicSize(c.value);
			kept = camera->GetOrthographicSize();
			break;
		}
		EXPECT_EQ(kept, c.kept) << "field " << c.field << " value " << c.value;
	}
	// A NaN near distance is no greater than far: it is stored, as the rule reads.
	shared_ptr<Camera> camera(new Camera);
	camera->SetZNear(kNaN);
	EXPECT_TRUE(std::isnan(camera->GetZNear()));
}

// Held by the camera system of a scene, the setters wait for its commit and then apply in queue
// order, each clamp seeing the distance the one before left.
TEST(CameraTest, SettersOfAHeldCameraApplyInQueueOrderAtTheCommit) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node("eye"));
	node->AddComponent(new Transform);
	shared_ptr<Camera> camera(new Camera);
	node->AddComponent(camera.get());
	scene->AddNode(node.get());
	CommitNow(*scene);
	SceneSystem *system = scene->GetSystem("Camera");
	ASSERT_NE(system, nullptr);
	ASSERT_EQ(camera->GetSceneSystem(), system);

	// Far 70000 first lets near 60000 through; the other order would clamp near to 50000.
	camera->SetZFar(70000);
	camera->SetZNear(60000);
	camera->SetOrthographic(true);
	EXPECT_EQ(camera->GetZFar(), 50000.f) << "nothing applies before the commit";
	EXPECT_FALSE(camera->GetOrthographic());
	scene->Update();
	scene->WaitUpdate();
	CommitNow(*scene);
	EXPECT_EQ(camera->GetZFar(), 70000.f);
	EXPECT_EQ(camera->GetZNear(), 60000.f);
	EXPECT_TRUE(camera->GetOrthographic());

	camera->SetZNear(80000);
	camera->SetZFar(90000);
	CommitNow(*scene);
	EXPECT_EQ(camera->GetZNear(), 70000.f) << "clamped to the far distance of its time";
	EXPECT_EQ(camera->GetZFar(), 90000.f);

	// Taken off the scene (which strips the node), the camera applies its setters at once again.
	scene->RemoveNode(node.get());
	CommitNow(*scene);
	EXPECT_EQ(camera->GetSceneSystem(), nullptr);
	camera->SetZoomFactor(1);
	EXPECT_EQ(camera->GetZoomFactor(), 1.f);
}

TEST(CameraSystemTest, TakesOnlyFreeCameras) {
	shared_ptr<CameraSystem> system(new CameraSystem);
	EXPECT_EQ(system->GetAspect(), "Camera");
	shared_ptr<Camera> camera(new Camera), held(new Camera);
	shared_ptr<Component> other(new TestComponent("Light"));
	shared_ptr<RecordingSystem> elsewhere(new RecordingSystem);
	elsewhere->AddComponent(held.get());

	system->AddComponent(camera.get());
	system->AddComponent(held.get());
	system->AddComponent(other.get());
	system->AddComponent(nullptr);
	EXPECT_EQ(camera->GetSceneSystem(), system.get());
	EXPECT_EQ(camera->GetCallQueue(), &system->GetCommitQueue());
	EXPECT_EQ(held->GetSceneSystem(), elsewhere.get());
	EXPECT_EQ(other->GetSceneSystem(), nullptr);

	system->RemoveComponent(held.get());
	EXPECT_EQ(held->GetSceneSystem(), elsewhere.get()) << "not this system's to drop";
	system->RemoveComponent(camera.get());
	EXPECT_EQ(camera->GetSceneSystem(), nullptr);
	EXPECT_EQ(camera->GetCallQueue(), nullptr);
	elsewhere->RemoveComponent(held.get());
}

// The transform system first, then the camera system, each once; a camera system already there
// stays where it was.
TEST(CameraSystemTest, CoreSetUpAddsTheCameraSystemOnce) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	scene->SetupCoreSystemsAndComponents(nullptr);
	// The systems after the camera system are other tests' business.
	ASSERT_GE(scene->GetSystems().size(), 2u);
	EXPECT_EQ(scene->GetSystems()[0]->GetAspect(), "Transform");
	EXPECT_EQ(scene->GetSystems()[1]->GetAspect(), "Camera");
	EXPECT_EQ(scene->GetSystemOfType("vx::core::CameraSystem"), scene->GetSystems()[1]);
	for (uint32_t i = 2; i < scene->GetSystems().size(); ++i)
		EXPECT_NE(scene->GetSystems()[i]->GetAspect(), "Camera") << "once";

	shared_ptr<Scene> other(new Scene);
	shared_ptr<SceneSystem> cameras(new CameraSystem);
	other->AddSystem(cameras.get());
	other->SetupCoreSystemsAndComponents(nullptr);
	ASSERT_GE(other->GetSystems().size(), 2u);
	EXPECT_EQ(other->GetSystems()[0], cameras.get());
	EXPECT_EQ(other->GetSystems()[1]->GetAspect(), "Transform");
}

void ExpectMatrix(const Matrix44 &m, const float (&expected)[16], const char *what) {
	for (int i = 0; i < 16; ++i)
		EXPECT_FLOAT_EQ(m.e[i], expected[i]) << what << " element " << i;
}

TEST(CameraTest, ProjectionMatrices) {
	shared_ptr<Camera> camera(new Camera);
	camera->SetZoomFactor(2);
	camera->SetZNear(1);
	camera->SetZFar(101);
	const Vector2 aspect(2, 1);
	const float perspective[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.01f, -1.01f, 0, 0, 1, 0};
	ExpectMatrix(camera->GetProjectionMatrix(aspect), perspective, "perspective");

	// The near plane maps to depth 0, the far plane to 1.
	const Matrix44 p = camera->GetProjectionMatrix(aspect);
	for (const float z : {1.f, 101.f}) {
		const float depth = (p.e[10] * z + p.e[11]) / (p.e[14] * z);
		EXPECT_NEAR(depth, z == 1 ? 0 : 1, 1e-6) << z;
	}

	camera->SetOrthographic(true);
	camera->SetOrthographicSize(4);
	const float orthographic[16] = {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.01f, -0.01f, 0, 0, 0, 1};
	ExpectMatrix(camera->GetProjectionMatrix(aspect), orthographic, "orthographic");

	// A refused zoom leaves a projection that scales everything to nothing.
	shared_ptr<Camera> flat(new Camera);
	flat->SetZoomFactor(-1);
	const Matrix44 f = flat->GetProjectionMatrix(Vector2(1, 1));
	EXPECT_EQ(f.e[0], 0.f);
	EXPECT_EQ(f.e[5], 0.f);
}

TEST(ProjectTest, PointsInFrontAndBehind) {
	const Vector2 square(1, 1);
	const float zoom = 3.2f;
	Vector3 out(7, 7, 7);
	EXPECT_FALSE(Project(Matrix4::Identity, zoom, square, Vector3(0, 0, 0), out)) << "the camera's own position";
	EXPECT_FALSE(Project(Matrix4::Identity, zoom, square, Vector3(1, 2, -3), out)) << "behind";
	EXPECT_FALSE(Project(Matrix4::Identity, zoom, square, Vector3(kNaN, 0, kNaN), out)) << "NaN";
	EXPECT_EQ(out, Vector3(7, 7, 7)) << "untouched on false";

	ASSERT_TRUE(Project(Matrix4::Identity, zoom, square, Vector3(0, 0, 1), out));
	EXPECT_EQ(out, Vector3(0.5f, 0.5f, 0));
	// Up and right of the axis: y grows downwards on the screen.
	ASSERT_TRUE(Project(Matrix4::Identity, 1, Vector2(2, 1), Vector3(1, 1, 2), out));
	EXPECT_FLOAT_EQ(out.x, 0.625f);
	EXPECT_FLOAT_EQ(out.y, 0.25f);

	Vector3 back;
	ASSERT_TRUE(Unproject(Matrix4::Identity, zoom, square, Vector3(0.5f, 0.5f, 10), back));
	EXPECT_EQ(back, Vector3(0, 0, 10));
}

// Project then Unproject at the point's view depth gives the point back, for cameras moved and
// turned.
TEST(ProjectTest, UnprojectUndoesProject) {
	struct Case {
		Vector3 position, rotation;
		Vector2 aspect;
		float zoom;
		Vector3 view; // the point in the camera's space
	};
	const Case cases[] = {
	    {{0, 0, 0}, {0, 0, 0}, {1, 1}, 3.2f, {0.75f, 0, 5}},
	    {{1, 2, 3}, {0.3f, -1.1f, 0.2f}, {1.5f, 1}, 1.7f, {-2, 4, 6}},
	    {{-5, 0, 10}, {0, 3.1f, 0}, {0.5f, 1}, 0.8f, {-4, 1, 20}},
	};
	for (const Case &c : cases) {
		const Matrix4 world = Matrix4::TransformationMatrix(c.position, c.rotation);
		const Vector3 point = c.view * world;
		Vector3 screen;
		ASSERT_TRUE(Project(world, c.zoom, c.aspect, point, screen)) << c.view.z;
		Vector3 back;
		ASSERT_TRUE(Unproject(world, c.zoom, c.aspect, Vector3(screen.x, screen.y, c.view.z), back));
		EXPECT_NEAR(back.x, point.x, 1e-4);
		EXPECT_NEAR(back.y, point.y, 1e-4);
		EXPECT_NEAR(back.z, point.z, 1e-4);
	}
}

} // namespace
} // namespace vx::core
