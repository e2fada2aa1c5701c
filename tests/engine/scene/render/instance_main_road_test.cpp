// Instances and targets seen through real pixels: the document "box", whose root A holds a unit
// cube loaded from a geometry file by name, instantiated under a node at (0, 0, 5), places its
// root where that node is, so that the cube fills the centre of a camera at the origin; disabled,
// the instance takes it away, enabled it reads the document again. A camera turned by a Target
// towards a cube off to the side brings that cube to the centre while its own local values stay as
// set. The scene draws its own frames (ambient (0.125, 0.25, 0.5) at intensity 2), presented to a
// target of the test's own and read back.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/foundation/future.h"
#include "engine/geometry/geometry_document.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/documents/group.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/nodes/target.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vx::core {
namespace {

using render::test::CubeScene;
using render::test::kCubeSceneSide;

const uint8_t kLitCube[3] = {51, 102, 204};
const uint8_t kBackgroundBytes[4] = {0, 0, 255, 255};

class InstanceMainRoad : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterCoreDocumentTypesOnce();
		memory = new io::Memory;
		filesystem.Mount(memory.get(), "@docs/");
		SetFilesystem(&filesystem);
		ASSERT_TRUE(renderer.Open());
		// The cube as a geometry file, loaded by name through the render system's cache.
		Plus plus;
		shared_ptr<Geometry> made(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
		ASSERT_TRUE(made && SaveCoreGeometry("@docs/cube.json", made.get()));
		cube = renderer.system->LoadGeometry("@docs/cube.json");
		ASSERT_TRUE(cube);
		while (!cube->IsReady() && !cube->IsFailed())
			future<void>().wait_for(1);
		ASSERT_FALSE(cube->IsFailed());
		WriteBox();
		if (HasFatalFailure())
			return;
		target = std::make_unique<render::test::PixelTarget>(*renderer.renderer, kCubeSceneSide);
		ASSERT_TRUE(target->made);
		scene = new Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		auto *environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(0.125f, 0.25f, 0.5f, 1));
		environment->SetAmbientIntensity(2);
		scene->AddComponent(environment);
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		camera = new Camera;
		eye->AddComponent(camera.get());
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
	}
	void TearDown() override {
		if (scene)
			scene->Dispose();
		scene.reset();
		target.reset();
		camera.reset();
		eye.reset();
		cube.reset();
		renderer.Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The document "box": a root A holding the cube at its origin and a child B one unit above.
	void WriteBox() {
		shared_ptr<Scene> box(new Scene);
		shared_ptr<Node> a(new Node("A")), b(new Node("B"));
		a->AddComponent(new Transform);
		auto *object = new Object;
		object->SetGeometry(cube);
		a->AddComponent(object);
		b->AddComponent(new Transform(Vector3(0, 1, 0)));
		b->GetTransform()->SetParent(a.get());
		box->AddNode(a.get());
		box->AddNode(b.get());
		box->Commit();
		box->WaitCommit(true);
		SceneSerializationContext context(renderer.system.get());
		ASSERT_TRUE(box->Save("@docs/box.xml", &context));
		box->Dispose();
	}

	// One frame of the scene, drawn by its renderable system and presented to the test's target.
	Picture Draw() {
		target->Begin();
		scene->Update();
		scene->WaitUpdate();
		scene->Commit();
		scene->WaitCommit();
		return target->End();
	}

	// A node holding the cube.
	Node *AddCube(const char *name, const Vector3 &position) {
		auto *node = new Node(name);
		node->AddComponent(new Transform(position));
		auto *object = new Object;
		node->AddComponent(object);
		object->SetGeometry(cube);
		scene->AddNode(node);
		return node;
	}

	static const uint8_t *Pixel(const Picture &picture, int x, int y) {
		return picture.GetPixelAddress(x, kCubeSceneSide - 1 - y);
	}
	static void ExpectLit(const Picture &picture, int x, int y) {
		const uint8_t *p = Pixel(picture, x, y);
		for (int c = 0; c < 3; ++c)
			EXPECT_LE(std::abs(int(p[c]) - int(kLitCube[c])), 2) << "channel " << c << " at " << x << ", " << y;
	}
	static void ExpectBackground(const Picture &picture, int x, int y) {
		EXPECT_EQ(std::memcmp(Pixel(picture, x, y), kBackgroundBytes, 4), 0) << "at " << x << ", " << y;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	vx::test::InstalledSceneReader installed;
	CubeScene renderer;
	std::unique_ptr<render::test::PixelTarget> target;
	render::sGeometry cube;
	shared_ptr<Scene> scene;
	shared_ptr<Node> eye;
	shared_ptr<Camera> camera;
};

TEST_F(InstanceMainRoad, TheInstancedRootIsDrawnWhereItsNodeIs) {
	auto *n = new Node("N");
	n->AddComponent(new Transform(Vector3(0, 0, 5)));
	auto *instance = new Instance;
	instance->SetPath("@docs/box.xml");
	n->AddComponent(instance);
	scene->AddNode(n);
	scene->UpdateAndCommitWaitAll();
	ASSERT_EQ(instance->GetState(), Ready);
	Node *a = n->GetNode("A", n);
	ASSERT_NE(a, nullptr);
	Node *b = n->GetNode("B", a);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(a->GetTransform()->GetParent(), n);
	EXPECT_EQ(b->GetTransform()->GetParent(), a);
	EXPECT_EQ(a->GetInstantiatedByNode(), n);
	EXPECT_EQ(b->GetInstantiatedByNode(), n);
	auto *object = static_cast<Object *>(a->GetComponent("Object"));
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->GetGeometry(), cube) << "the document names the geometry file; the cache hands it back";
	shared_ptr<Group> first_group(instance->GetGroup());
	ASSERT_NE(first_group, nullptr);
	EXPECT_EQ(first_group->GetNodes().size(), 2u);
	EXPECT_TRUE(first_group->GetNode("A") == a && first_group->GetNode("B") == b);
	shared_array_list<Node *> children;
	EXPECT_EQ(n->GetNodes(children), 2u);
	const Picture shown = Draw();
	ExpectLit(shown, 32, 32);
	ExpectBackground(shown, 0, 0);

	instance->SetEnabled(false);
	scene->UpdateAndCommitWaitAll();
	scene->UpdateAndCommitWaitAll();
	ExpectBackground(Draw(), 32, 32);

	// Enabled again, the document is read again: new nodes in a new group, the cube back.
	instance->SetEnabled(true);
	scene->UpdateAndCommitWaitAll();
	scene->UpdateAndCommitWaitAll();
	ASSERT_EQ(instance->GetState(), Ready);
	ASSERT_NE(instance->GetGroup(), nullptr);
	EXPECT_NE(instance->GetGroup(), first_group.get());
	EXPECT_EQ(instance->GetGroup()->GetNodes().size(), 2u);
	ExpectLit(Draw(), 32, 32);
	for (const std::string &line : log.Take("error")) {
		EXPECT_EQ(line.find("Instance"), std::string::npos) << line;
		EXPECT_EQ(line.find("DocumentReaderFromPath"), std::string::npos) << line;
	}
}

TEST_F(InstanceMainRoad, ATargetTurnsTheCameraTowardsTheCube) {
	Node *aside = AddCube("aside", Vector3(0.75f, 0, 5));
	scene->UpdateAndCommitWaitAll();
	const Picture before = Draw();
	ExpectBackground(before, 32, 32);
	ExpectLit(before, 47, 32);

	auto *target = new Target;
	eye->AddComponent(target);
	target->SetTarget(aside);
	scene->UpdateAndCommitWaitAll();
	const Picture turned = Draw();
	ExpectLit(turned, 32, 32);
	ExpectBackground(turned, 47, 32);
	EXPECT_EQ(eye->GetTransform()->GetRotation(), Vector3::Zero) << "the camera's local values stay as set";
	EXPECT_EQ(eye->GetTransform()->GetPosition(), Vector3::Zero);
}

} // namespace
} // namespace vx::core
